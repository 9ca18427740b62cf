#pragma once
// One painted row of the device list: check box, order, name, group and the
// remaining rental time of one device, whose PItemData it keeps under
// PItemDataRole. GUI thread only. Owned by the shared pointers that the list
// hands out; a scene only shows it. Owns its (never shown) check box.
#include "device/records/PItemData.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QStringList>

#include <memory>

class QCheckBox;

class PListItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    PListItem(PItemData data, QRectF rect, QGraphicsItem* parent);
    ~PListItem() override;

    // The fixed text columns' widths and their font.
    static constexpr int nameColumnWidth = 93;
    static constexpr int groupColumnWidth = 53;
    static constexpr int timeColumnWidth = 40;
    static QFont textFont();
    // What the time column shows for that many seconds left.
    static QString remainingText(qint64 leftSecs);
    // The lines a name or group is drawn in (one or two), each fitted to the width.
    static QStringList columnLines(const QString& text, const QFontMetrics& metrics, int width);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QPointF rowPos() const { return rowRect.topLeft(); }
    // Moves the row rectangle; the item's own position stays (0, 0).
    void setRowPos(const QPointF& p);

    PItemData record() const;

signals:
    void selectedChanged(bool selected);
    void groupChanged(QString group);
    void nameChanged(QString name);
    void orderChanged(QString order);
    void visableChanged(bool visable);
    void checkedChangedSig(bool checked, QString id);
    void selectedChangedSig(bool selected);

public slots:
    // Row-relative position; true when it hit the check box area.
    bool clicked(QPoint clickPos);
    void pSetSelected(bool selected);
    void pSetChecked(bool checked);
    void pSetGroup(QString group);
    void pSetName(QString name);
    void pSetOrder(int order);
    void pSetVisable(bool visable);
    bool isPSelected();
    bool isChecked();
    QString id();
    void ControlChanged(bool control);

private:
    void writeBack(const PItemData& data);

    QRectF rowRect;
    std::unique_ptr<QCheckBox> checkBox;
    QString toolTipText;
};
