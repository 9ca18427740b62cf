#pragma once
// The clipboard paste window: the history rows (lock, delete), an editor
// with line numbers, and three ways to paste into the target phones (the
// selected entry, the editor's text whole, or one editor line per phone),
// with a result popup. A frameless top-level window without parent, made
// hidden by the main window. GUI thread only; owns its form, the device
// window and the popup; the targets are shares of the registry's devices.
#include "control/clipboard/CliResult.h"
#include "control/clipboard/ClipData.h"
#include "control/clipboard/PasteOwner.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class ClipDevs;
class ClipSta;
class CodeEditor;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class TitleBar;

namespace Device {
class DevicePhone;
}

class Clips : public QWidget {
    Q_OBJECT
public:
    explicit Clips(QWidget* parent = nullptr);

    static constexpr int wideWidth = 773;
    static constexpr int narrowWidth = 418;
    static constexpr int closedEditorHeight = 367;

    void toggleWidth();

    // The form.
    QFrame* frame;
    TitleBar* titleM;
    QListWidget* listWidget;
    QPushButton* pushButton_paste;
    QFrame* frame_3;
    QPushButton* btnContract;
    CodeEditor* plainTextEdit;
    QFrame* frame_2;
    QLabel* label_3;
    QLabel* label_7;
    QLabel* label;
    QLabel* label_2;
    QPushButton* pushButton_close;
    QLabel* label_6;
    QPushButton* pushButton_num;
    QPushButton* pushButton_direct;
    QPushButton* pushButton_indirect;
    QPushButton* m_pButton_clear;

    ClipDevs* clipDevs;
    ClipSta* clipSta;
    QList<QSharedPointer<Device::DevicePhone>> targets;
    QString controlId;
    QTimer targetTimer;

public slots:
    void insertText(QString text, bool locked);
    void updateList(QList<ClipData> updatedList);
    void UpdateSelectPhoneList();
    void setCOntrolID(QString id);
    void UpdateSelectPhoneListSlot();
    void paste_left();
    void paste_diretect();
    void paste_indiretect();
    void closeFrame();
    void refreshDisFrame();
    void clear();
    // Beside the control window that sent the move, raised.
    void PosMove();
    // Beside the given control window, not raised.
    void PosMoveC(PasteOwner* window);

private:
    void setupForm();
    void openDevs();
    void setWidth(int width);
    void placeBeside(QWidget* window);
    // One target: its tile takes the text or not.
    static CliResult pasteTo(const QSharedPointer<Device::DevicePhone>& device, const QString& text);
    void showResults(const QList<CliResult>& results);
};
