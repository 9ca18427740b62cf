#pragma once
// A combo box for picking any number of phone groups: its popup is a list of
// check boxes headed by "全部分组", its read-only edit line shows the checked
// names joined by ";". GUI thread only; the list, the edit line and every
// row's check box are children of the combo box.
#include <QComboBox>
#include <QStringList>

#include <vector>

class QCheckBox;
class QFrame;
class QLineEdit;
class QListWidget;

class PComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PComboBox(QWidget* parent = nullptr);

    // Appends a group row; userData is not used.
    void addItem(const QString& text, const QVariant& userData = QVariant());
    void addItems(const QStringList& texts);
    // Removes every row and the selection, and makes the "全部分组" row anew.
    void clearItems();
    // The selection in key form: names joined by ";", "未分组" written
    // "noGroup", or "全部分组" when every group is checked.
    QString selectedText() const { return selection; }
    // Checks the rows a key-form text names and announces the result once.
    void setSelectedText(const QString& text);

    QStringList selectedList() const;
    void clearGroupRows();
    void checkRowsWithText(const QString& text);
    void checkRowsWithTexts(const QStringList& texts);
    void setPlaceholder(const QString& text);
    int rowCount() const;

signals:
    void selectionChange(QString text);

public slots:
    void setSelectAll();
    void stateChange(int state);
    void checkAllState(int state);
    void itemClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void showPopup() override;
    void hidePopup() override;

private:
    void addRow(QCheckBox* box);
    void toggleAll();
    // Rebuilds the edit line and the selection from the checked rows.
    void rebuildSelection();

    QListWidget* list;
    QLineEdit* edit;
    QCheckBox* allBox = nullptr;
    QFrame* filteredView = nullptr;
    int scrollPos = 0;
    int currentRow = 0;
    QString selection;
    std::vector<QCheckBox*> boxes;
    // The exact names behind the last selection: a name holding ";" or
    // "noGroup", or blanks at its ends, does not survive the key form, and the
    // owner hands that form back after every refill.
    QStringList selectedNames;
    QString selectedNamesText;
};
