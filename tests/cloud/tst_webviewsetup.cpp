// The one set-up of the client's embedded web pages: every attribute the
// pages rely on, whatever the engine's defaults, and no context menu.
#include "cloud/WebViewSetup.h"
#include "foundation/GraphicsSetup.h"
#include "tests/support/WebEngineTestMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtTest>

class TestWebViewSetup : public QObject {
    Q_OBJECT

private slots:
    void attributes_data();
    void attributes();
    void noContextMenu();
};

void TestWebViewSetup::attributes_data()
{
    QTest::addColumn<int>("attribute");
    QTest::newRow("scripts") << int(QWebEngineSettings::JavascriptEnabled);
    QTest::newRow("images") << int(QWebEngineSettings::AutoLoadImages);
    QTest::newRow("plugins") << int(QWebEngineSettings::PluginsEnabled);
    QTest::newRow("webgl") << int(QWebEngineSettings::WebGLEnabled);
    QTest::newRow("2d canvas") << int(QWebEngineSettings::Accelerated2dCanvasEnabled);
    QTest::newRow("error pages") << int(QWebEngineSettings::ErrorPageEnabled);
    QTest::newRow("local to file") << int(QWebEngineSettings::LocalContentCanAccessFileUrls);
    QTest::newRow("local to remote") << int(QWebEngineSettings::LocalContentCanAccessRemoteUrls);
    QTest::newRow("local storage") << int(QWebEngineSettings::LocalStorageEnabled);
    QTest::newRow("dns prefetch") << int(QWebEngineSettings::DnsPrefetchEnabled);
}

void TestWebViewSetup::attributes()
{
    QFETCH(int, attribute);
    const auto a = QWebEngineSettings::WebAttribute(attribute);
    QWebEngineView view;
    // Turned off first, so that the engine's defaults cannot pass the test.
    view.page()->settings()->setAttribute(a, false);
    setUpWebView(&view);
    QVERIFY(view.page()->settings()->testAttribute(a));
}

void TestWebViewSetup::noContextMenu()
{
    QWebEngineView view;
    setUpWebView(&view);
    QCOMPARE(view.contextMenuPolicy(), Qt::NoContextMenu);
}

int main(int argc, char** argv)
{
    return runWebEngineTest<TestWebViewSetup>(argc, argv);
}

#include "tst_webviewsetup.moc"
