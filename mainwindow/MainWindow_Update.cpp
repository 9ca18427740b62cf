// The start-up's update check: a newer version at the service hands over to
// the updater in the application folder, or to the official site without it.
#include "mainwindow/MainWindow.h"

#include "cloud/Login.h"
#include "foundation/ProcessEnd.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/MyMessageBox.h"
#include "platform/CompanionProgram.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QUrl>

namespace {

const char* const updaterBaseName = "update";

// The updater downloads from this address; only the web's own schemes are handed to it.
bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

int MainWindow::versionNumber(const QString& versionText)
{
    QString digits = versionText;
    digits.remove(QLatin1Char('v'), Qt::CaseSensitive);
    const QStringList parts = digits.split(QLatin1Char('.'));
    // Unsigned, so that an absurdly long text wraps instead of overflowing.
    quint32 number = 0;
    quint32 weight = 1;
    for (int i = parts.size() - 1; i >= 0; --i) {
        number += static_cast<quint32>(parts.at(i).toInt()) * weight;
        weight *= 100;
    }
    return static_cast<int>(number);
}

void MainWindow::checkUpdate()
{
    const SoftwareInfo software = login->getSoftwareInfo();
    const int server = software.PCCloudVersion.toInt();
    const int local = versionNumber(appVersion);
    if (local >= server) {
        qDebug().noquote().nospace() << "当前版本已经是最新版本" << '\n';
        return;
    }

    const QString updater = QString::fromLatin1(updaterBaseName);
    if (QFileInfo(platform::companionProgramPath(updater)).isFile()) {
        if (!isWebAddress(software.PCCloudUpdateURL)) {
            qDebug().noquote().nospace()
                << "更新地址不是http或https地址，不更新：" << software.PCCloudUpdateURL << '\n';
            return;
        }
        closeOther();
        platform::startCompanionProgram(
            updater, QStringList{software.PCCloudUpdateURL, QString::number(local), QString::number(server),
                                 QString::number(QCoreApplication::applicationPid()),
                                 QCoreApplication::applicationFilePath().split(QLatin1Char('/')).last()});
    } else {
        const QString site = officialSiteUrl();
        MyMessageBox::showMessage(
            this, QStringLiteral("提示"),
            QStringLiteral("更新程序不存在，请在官网重新下载安装\r\n最新版本解决，官网：") +
                QUrl(site).host(),
            0, 0, true, 0);
        platform::openUrl(site);
    }
    close();
    // The updater waits for this process to end; a window closed while it is
    // still being built would not end the event loop, so the process ends here.
    endProcess(0);
}
