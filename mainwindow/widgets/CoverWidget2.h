#pragma once
// The add-cloud-phone cover laid over an empty tile grid: one picture button
// whose pictures tell whether a free phone can still be claimed. GUI thread
// only.
#include <QWidget>

class ImageButton;
class QFrame;

class CoverWidget2 : public QWidget {
    Q_OBJECT
public:
    explicit CoverWidget2(QWidget* parent = nullptr);

    // Picks the gift-claim pictures (true) or the purchase ones (false).
    void setClaimFreeProduct(bool ClaimFreeProduct);

    QFrame* frame = nullptr;
    QFrame* frame_2 = nullptr;
    ImageButton* widget = nullptr;

signals:
    void clicked();
};
