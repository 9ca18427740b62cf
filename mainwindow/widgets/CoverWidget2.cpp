/*
 * Offers a single picture button on the shared centred column and passes its click on as the
 * cover's own signal. What the click leads to is left to whoever connects to that signal;
 * setClaimFreeProduct changes the pictures only.
 */
#include "mainwindow/widgets/CoverWidget2.h"

#include "foundation/widgets/ImageButton.h"
#include "mainwindow/widgets/CoverColumn.h"

#include <QFrame>
#include <QVBoxLayout>

CoverWidget2::CoverWidget2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CoverWidget2"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1079, 836);
    auto* outer = new QVBoxLayout(this);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    outer->addWidget(frame);
    frame_2 = addCoverColumn(frame);

    widget = new ImageButton(frame_2);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(100, 130, 505, 345);
    // Gives the button its pictures from the start, before any caller has chosen a variant.
    setClaimFreeProduct(false);
    connect(widget, &ImageButton::clicked, this, &CoverWidget2::clicked);
}

void CoverWidget2::setClaimFreeProduct(bool ClaimFreeProduct)
{
    // Both variants share the suffixes, so true gives NewAddCloudPhone.png,
    // NewAddCloudPhoneHover.png and NewAddCloudPhoneClick.png; each stem needs all three
    // resources.
    const QString stem = ClaimFreeProduct ? QStringLiteral(":/resource/main/NewAddCloudPhone")
                                          : QStringLiteral(":/resource/main/addCloudPhone");
    widget->setNormalImage(stem + QStringLiteral(".png"));
    widget->setHoverImage(stem + QStringLiteral("Hover.png"));
    widget->setPressedImage(stem + QStringLiteral("Click.png"));
}
