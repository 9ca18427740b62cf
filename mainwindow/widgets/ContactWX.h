#pragma once
// The QR pop-up under the contact strip's "专属导师" label: downloads its
// pictures once and shows one entry, picked at random, each time it is shown.
// GUI thread only; owned by the main window.
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;

struct ContactEntry {
    QString name;
    QPixmap image;
};

class ContactWX : public QWidget {
    Q_OBJECT
public:
    explicit ContactWX(QWidget* parent = nullptr);

    // Downloads each picture of img (blocking) and appends an entry named by
    // the text at the same position of name.
    void setWx(QStringList img, QStringList name);

    const QList<ContactEntry>& entries() const { return contacts; }

    QFrame* frame = nullptr;
    QLabel* label_img1 = nullptr;
    QLabel* label_img2 = nullptr;
    QLabel* label_name1 = nullptr;
    QLabel* label_name2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Only grows.
    QList<ContactEntry> contacts;
};
