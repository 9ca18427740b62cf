#pragma once
// The main window's device list: creates and removes one PListItem row per
// device for the registry, and lays the rows out sorted by order or expiry,
// filtered by status mark, group, tier and a search text, 36 pixels apart.
// GUI thread only. Rows are owned by the shared pointers addItem returns;
// the scene only shows them (removeById takes a row out without deleting it).
#include "phoneview/list/PGraphicsView.h"
#include "phoneview/list/PListItem.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class PListView : public PGraphicsView {
    Q_OBJECT

public:
    PListView(const QSize& size, QWidget* parent);
    explicit PListView(QWidget* parent);
    ~PListView() override;

    QSharedPointer<PListItem> addItem(PItemData data);
    // A placeholder row without id; the layout never moves it.
    QSharedPointer<PListItem> addDefaultItem();
    void removeById(QString id);
    void layoutItems();
    void setLayoutEnabled(bool enabled);
    void setStatus(int status);
    void setSortType(int type);
    void setFilterVipType(int type);
    void setGroupFilter(QString groups);
    void setSearchText(QString text);
    QList<PListItem*> selectedRows();

    // Whether a comes before b under the given sort type.
    static bool rowLessThan(const PItemData& a, const PItemData& b, int sortType);

signals:
    void displayCorver(bool empty);

private:
    QSharedPointer<PListItem> addRow(const PItemData& data, const QRectF& rect);
    bool passesFilters(const PItemData& data) const;

    QString groupFilter;
    QString searchText;
    int statusFilter = 0;
    int rowCount = 0;
    // 1 expiry ascending, 2 expiry descending, else order ascending.
    int sortType = 0;
    int tierFilter = 0;
    bool layoutEnabled = true;
};
