#pragma once
// The control window's quick-phrase panel: phrases kept in "./set_cloud.ini"
// group "ShortMsg", edited in the panel and picked with one click (copied to
// the clipboard and emitted with ShortMsgChanged). Every change is saved at
// once; a save keeps what another panel saved since this one last read the
// file. GUI thread only; owns its form.
#include <QStringList>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class TitleBar;

class ShortMsg : public QWidget {
    Q_OBJECT

public:
    explicit ShortMsg(QWidget* parent = nullptr);

    struct Form {
        QGridLayout* gridLayout_3 = nullptr;
        QFrame* frame8 = nullptr;
        QGridLayout* gridLayout_2 = nullptr;
        TitleBar* titleM = nullptr;
        QLabel* label = nullptr;
        QPushButton* btn_add = nullptr;
        QPushButton* btn_clear = nullptr;
        QFrame* frame_2 = nullptr;
        QGridLayout* gridLayout = nullptr;
        QLabel* label_2 = nullptr;
        QTextEdit* textEdit = nullptr;
        QPushButton* btn_cancle = nullptr;
        QPushButton* btn_create = nullptr;
        QTableWidget* tableWidget = nullptr;
        QLabel* label_3 = nullptr;
    };
    const Form& form() const { return ui; }
    // The table row the editor changes, or -1 when it creates a phrase.
    int editRow() const { return editRow_; }

signals:
    void ShortMsgChanged(QString text);

public slots:
    void setH(int h);
    void setCreatVisible(bool visible);
    void on_btn_add_clicked();
    void on_btn_cancle_clicked();
    void on_btn_create_clicked();
    void on_btn_clear_clicked();
    void handleTableWidgetDoubleClick(QTableWidgetItem* item);
    void handleTableWidgetContextMenu(QPoint pos);
    void itemClickedSlot(QTableWidgetItem* item);
    void save();
    void load();

private:
    QStringList rows() const;
    void setRows(const QStringList& phrases);
    void appendRow(const QString& phrase);
    void toCreateMode();

    Form ui;
    int editRow_ = -1;
    // The phrases as this panel last read or wrote them, to tell another
    // panel's changes from its own.
    QStringList known;
};
