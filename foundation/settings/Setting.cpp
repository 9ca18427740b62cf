#include "foundation/settings/Setting.h"

#include "foundation/Options.h"
#include "foundation/SettingKeys.h"
#include "foundation/SharedConstants.h"
#include "foundation/settings/SettingForm.h"
#include "foundation/widgets/TitleBar.h"
#include "platform/QxtGlobalShortcut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QUrl>

Setting::Setting(QWidget* parent)
    : QDialog(parent), same_mouse(QString::fromLatin1(SettingKeys::same_mouse), false),
      same_key(QString::fromLatin1(SettingKeys::same_key), false), ui(new SettingForm)
{
    ui->setupUi(this);
    ui->title->window = this;
    ui->title->closeOnly = true;
    ui->title->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});
    ui->title->title = QStringLiteral("全局设置");
    setWindowTitle(ui->title->title);
    ui->title->resize(width() - 2, 39);

    ui->cb_displayInput->hide();
    ui->cBox_main_f->setItemText(1, QStringLiteral("30(中)(推荐)"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    for (QLineEdit* edit : {ui->ed_paste, ui->ed_same}) {
        edit->setPlaceholderText(QStringLiteral("按下快捷键"));
        edit->installEventFilter(this);
    }
    ui->hs_main->setRange(0, 100);
    ui->hs_min->setRange(0, 349);

    loadSettings(false);
    connectEditors();
    readShortcutSeting();

    connect(&hs_main_cloud, &IntOption::valueChanged, this, [this](int v) {
        if (ui->hs_main->value() != v)
            ui->hs_main->setValue(v);
    });
    connect(&hs_min_cloud, &IntOption::valueChanged, this, [this](int v) {
        if (ui->hs_min->value() != v)
            ui->hs_min->setValue(v);
    });
}

// SettingForm is not a QObject, so no parent frees it. Deleting it releases only the pointers; the
// widgets go later with the dialog, as its children. Deleting a shortcut that is null does
// nothing.
Setting::~Setting()
{
    delete sameShortcut;
    delete pasteShortcut;
    delete ui;
}

// Call it once only, as a second call would double every connection. saveSettings takes no
// argument, so signals of different types can share it.
void Setting::connectEditors()
{
    for (QComboBox* box : {ui->cBox_main_p, ui->cBox_main_f, ui->cBox_min_p, ui->cBox_min_f})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Setting::saveSettings);
    for (QSlider* slider : {ui->hs_main, ui->hs_min})
        connect(slider, &QSlider::valueChanged, this, &Setting::saveSettings);
    // Switching from one radio button to the other toggles both, so saveSettings runs twice, the
    // second time with the same values.
    for (QRadioButton* radio : {ui->rb_main_float, ui->rb_main_fixed})
        connect(radio, &QRadioButton::toggled, this, &Setting::saveSettings);
    for (QCheckBox* box :
         {ui->cb_main_selected, ui->cb_trans, ui->cb_wifi, ui->cb_install, ui->cb_black, ui->cb_always,
          ui->cb_directOp, ui->cb_trans2, ui->cb_displayInput, ui->cb_KIVinput, ui->cb_ControlTop})
        connect(box, &QCheckBox::toggled, this, &Setting::saveSettings);
    // textChanged fires on each keystroke and on setText, so partly typed paths are stored too and
    // chooseFolder needs no save of its own.
    for (QLineEdit* edit : {ui->ed_mp4, ui->ed_jpg})
        connect(edit, &QLineEdit::textChanged, this, &Setting::saveSettings);

    // The slots have names that Qt could connect by itself, but setupUi makes no
    // connectSlotsByName call. Adding one would run each of these slots twice per click.
    connect(ui->btn_changeMp4, &QPushButton::clicked, this, &Setting::on_btn_changeMp4_clicked);
    connect(ui->btn_openMp4, &QPushButton::clicked, this, &Setting::on_btn_openMp4_clicked);
    connect(ui->btn_changeJpg, &QPushButton::clicked, this, &Setting::on_btn_changeJpg_clicked);
    connect(ui->btn_openJpg, &QPushButton::clicked, this, &Setting::on_btn_openJpg_clicked);
    connect(ui->btn_del, &QPushButton::clicked, this, &Setting::on_btn_del_clicked);
    connect(ui->btn_del_2, &QPushButton::clicked, this, &Setting::on_btn_del_2_clicked);
}

// With reload false the values already in memory are shown; with true each option is read again
// first. Every option is reread just before its own widget is set. After construction a widget
// change runs saveSettings at once, and the options not yet reached must still agree with their
// widgets then, or old widget values would replace what the file holds.
void Setting::loadSettings(bool reload)
{
    auto intTo = [reload](IntOption& option, auto apply) {
        if (reload)
            option.reload();
        apply(option.get());
    };
    auto boolTo = [reload](BoolOption& option, QAbstractButton* button) {
        button->setChecked(reload ? option.get(true) : option.get());
    };
    auto textTo = [reload](StringOption& option, QLineEdit* edit) {
        if (reload)
            option.reload();
        edit->setText(option.get());
    };

    intTo(cBox_main_p_cloud, [this](int v) { ui->cBox_main_p->setCurrentIndex(v); });
    intTo(cBox_main_f_cloud, [this](int v) { ui->cBox_main_f->setCurrentIndex(v); });
    intTo(hs_main_cloud, [this](int v) { ui->hs_main->setValue(v); });
    intTo(cBox_min_p_cloud, [this](int v) { ui->cBox_min_p->setCurrentIndex(v); });
    intTo(cBox_min_f_cloud, [this](int v) { ui->cBox_min_f->setCurrentIndex(v); });
    intTo(hs_min_cloud, [this](int v) { ui->hs_min->setValue(v); });
    const bool floating = reload ? rb_main_float.get(true) : rb_main_float.get();
    ui->rb_main_float->setChecked(floating);
    // Qt does not let the checked button of an exclusive pair be unchecked directly. When floating
    // is false, it is this call that moves the mark, by checking the other button.
    ui->rb_main_fixed->setChecked(!floating);
    boolTo(cb_main_selected, ui->cb_main_selected);
    boolTo(cb_trans, ui->cb_trans);
    boolTo(cb_wifi, ui->cb_wifi);
    boolTo(cb_install, ui->cb_install);
    boolTo(cb_black, ui->cb_black);
    boolTo(cb_always, ui->cb_always);
    boolTo(cb_directOp, ui->cb_directOp);
    boolTo(cb_trans2, ui->cb_trans2);
    boolTo(cb_displayInput, ui->cb_displayInput);
    boolTo(cb_KIVinput, ui->cb_KIVinput);
    boolTo(cb_ControlTop, ui->cb_ControlTop);
    textTo(ed_mp4, ui->ed_mp4);
    textTo(ed_jpg, ui->ed_jpg);
}

// It does not ask which widget changed but hands over the state of all of them. For the text
// options an unchanged value ends in set() without a write or a signal.
void Setting::saveSettings()
{
    cBox_main_p_cloud.set(ui->cBox_main_p->currentIndex());
    cBox_main_f_cloud.set(ui->cBox_main_f->currentIndex());
    hs_main_cloud.set(ui->hs_main->value());
    cBox_min_p_cloud.set(ui->cBox_min_p->currentIndex());
    cBox_min_f_cloud.set(ui->cBox_min_f->currentIndex());
    hs_min_cloud.set(ui->hs_min->value());
    rb_main_float.set(ui->rb_main_float->isChecked());
    cb_main_selected.set(ui->cb_main_selected->isChecked());
    cb_trans.set(ui->cb_trans->isChecked());
    cb_wifi.set(ui->cb_wifi->isChecked());
    cb_install.set(ui->cb_install->isChecked());
    cb_black.set(ui->cb_black->isChecked());
    cb_always.set(ui->cb_always->isChecked());
    cb_directOp.set(ui->cb_directOp->isChecked());
    cb_trans2.set(ui->cb_trans2->isChecked());
    cb_displayInput.set(ui->cb_displayInput->isChecked());
    cb_KIVinput.set(ui->cb_KIVinput->isChecked());
    cb_ControlTop.set(ui->cb_ControlTop->isChecked());
    ed_mp4.set(ui->ed_mp4->text());
    ed_jpg.set(ui->ed_jpg->text());
}

void Setting::reLoadSetting()
{
    loadSettings(true);
    readShortcutSeting();
}

void Setting::setSame(bool same)
{
    same_key.set(same);
    same_mouse.set(same);
}

// Turns both off only if both are on. With the keyboard on and the mouse off, off is false and
// both end up on, so a mixed state is evened out first.
void Setting::transSameSlot()
{
    const bool off = same_mouse.get() && same_key.get();
    same_key.set(!off);
    same_mouse.set(!off);
}

// Goes through the check box, whose toggled signal saves the option. Setting the option alone
// would leave the box stale, and the next save would undo it.
void Setting::setDirectOp(bool directOp)
{
    ui->cb_directOp->setChecked(directOp);
}

void Setting::chooseFolder(QLineEdit* edit)
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Folder"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string, and the old folder is kept.
    if (!folder.isEmpty())
        edit->setText(folder);
}

void Setting::openFolder(const QString& path)
{
    // The path comes from "set.ini": handing a file (or a program) to the
    // desktop would open or run it, so only a folder goes out.
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isDir()) {
        qDebug().noquote().nospace() << "not a folder, not opened: " << path << '\n';
        return;
    }
    // fromLocalFile is needed for plain paths: parsed as a URL, the drive letter of "C:/x" would
    // be taken for a scheme.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Setting::on_btn_changeMp4_clicked()
{
    chooseFolder(ui->ed_mp4);
}

void Setting::on_btn_openMp4_clicked()
{
    openFolder(ui->ed_mp4->text());
}

void Setting::on_btn_changeJpg_clicked()
{
    chooseFolder(ui->ed_jpg);
}

void Setting::on_btn_openJpg_clicked()
{
    openFolder(ui->ed_jpg->text());
}
