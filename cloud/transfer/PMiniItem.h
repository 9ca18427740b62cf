#pragma once
// One painted mini phone of the transfer dialog: a 30 x 45 body with its
// label, a progress track while working, "成功" or "失败" under it when done.
// GUI thread; owned by the dialog's tile map (it leaves the scene when freed).
#include <QGraphicsItem>
#include <QObject>

class PMiniItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    PMiniItem(const QString& devId, const QString& label, int state, int progress, const QPointF& pos,
              QGraphicsItem* parent = nullptr);
    ~PMiniItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setState(int state);
    void setProgress(int progress);

    QString devId;
    QString label;
    int state = 0; // 0 idle, 1 working, 2 success, 3 failed
    int progress = 0;
};
