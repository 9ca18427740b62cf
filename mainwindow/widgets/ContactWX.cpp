/*
 * Collects named pictures and shows one of them at random. setWx downloads and scales the pictures
 * into a list, and showEvent picks an entry from it for the first picture and name label. Showing
 * the widget before the list has entries is allowed and leaves the labels with their initial
 * texts.
 */
#include "mainwindow/widgets/ContactWX.h"

#include "mainwindow/widgets/DownloadPixmap.h"

#include <QFrame>
#include <QLabel>
#include <QRandomGenerator>

ContactWX::ContactWX(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactWX"));
    setWindowTitle(QStringLiteral("Form"));
    resize(183, 210);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    // Wider than the widget on purpose of the two-column layout: the second column starts at x =
    // 186, beyond the 183 pixels that showEvent fixes, so only the first column is visible.
    frame->setGeometry(0, 0, 361, 211);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);

    auto makeImage = [this](const QString& objectName, const QRect& geometry, const QString& text) {
        auto* label = new QLabel(text, frame);
        label->setObjectName(objectName);
        label->setGeometry(geometry);
        label->setStyleSheet(QStringLiteral("background-color: rgb(246, 246, 246);"));
        return label;
    };
    label_img1 = makeImage(QStringLiteral("label_img1"), QRect(12, 10, 160, 160), QStringLiteral("wx1"));
    label_img2 = makeImage(QStringLiteral("label_img2"), QRect(186, 10, 160, 160), QStringLiteral("wx2"));

    auto makeName = [this](const QString& objectName, const QRect& geometry) {
        auto* label = new QLabel(QStringLiteral("TextLabel"), frame);
        label->setObjectName(objectName);
        label->setGeometry(geometry);
        label->setAlignment(Qt::AlignCenter);
        label->setLayoutDirection(Qt::LeftToRight);
        return label;
    };
    label_name1 = makeName(QStringLiteral("label_name1"), QRect(0, 180, 170, 23));
    label_name2 = makeName(QStringLiteral("label_name2"), QRect(186, 180, 170, 23));
}

// The lists are taken by value, which keeps the loop steady if the caller's lists change while a
// download lets events run. The widget may also be shown meanwhile and then picks from the entries
// added so far.
void ContactWX::setWx(QStringList img, QStringList name)
{
    for (int i = 0; i < img.size(); ++i) {
        const QPixmap picture = downloadPixmap(img.at(i));
        ContactEntry entry;
        // A short name list gives an empty name rather than a read past its end.
        entry.name = name.value(i);
        // A failed download still adds its entry, with a name and no picture. A picture is fitted
        // into the 160 x 160 label with its proportions kept: 320 x 240 becomes 160 x 120.
        if (!picture.isNull())
            entry.image = picture.scaled(label_img1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        contacts.append(entry);
    }
}

void ContactWX::showEvent(QShowEvent* event)
{
    setFixedWidth(183);
    // An empty list has no valid index, hence the check. bounded(n) yields 0 to n - 1, so three
    // entries give 0, 1 or 2, and the same entry can come up twice in a row.
    if (!contacts.isEmpty()) {
        const ContactEntry& entry =
            contacts.at(int(QRandomGenerator::global()->bounded(quint32(contacts.size()))));
        label_name1->setText(entry.name);
        label_img1->setAlignment(Qt::AlignCenter);
        label_img1->setPixmap(entry.image);
    }
    QWidget::showEvent(event);
}
