#pragma once
#include <QDialog>
#include <QMessageBox>
#include <functional>

class QLabel;
class QLineEdit;

// What every record editor does the same way: the boxes are loaded from the
// stored row, checked through the logic, refused with the message and the
// focus on the box, written; a record gone meanwhile is said so; the key of
// every saved record is handed back; Enter moves on and presses no button.
class RecordEditor : public QDialog {
    Q_OBJECT
public:
    bool mEdit;
    // The key saved last, empty before a save.
    QString savedKey() const { return mSavedKey; }
    // Change mode: loads the stored record of `key`. False, after saying so,
    // when it is gone: the editor is not to be shown.
    bool open(const QString& key);

    void cmdSave_Click();

signals:
    void saved(const QString& key);

protected:
    // A refusal of the form: the message and the object name of the box that
    // takes the focus (none for a refusal of no one box). Empty when good.
    struct Refusal {
        QString message;
        QString focus;
        bool ok() const { return message.isEmpty(); }
    };

    RecordEditor(QWidget* parent, bool edit, const char* name);
    // Derived constructors call this after setupUi and their own set-up:
    // texts, fonts and the entry boxes' behaviour.
    void finishForm();

    // Fills the boxes from the stored record; false when there is none.
    virtual bool loadRecord(const QString& key) = 0;
    // Reads the boxes and checks them through the logic.
    virtual Refusal checkForm() = 0;
    // Writes the checked form and sets mKey to the record's key: over the
    // stored record in change mode (`changed` gets the rows changed, 0 when
    // it is gone), else as a new one (a refusal, the number taken or no
    // page left, when nothing was written).
    virtual Refusal writeRecord(int* changed) = 0;
    // After an add: true when the editor stays open for the next record.
    virtual bool nextRecord() { return false; }
    // What the editor says when the record to change is gone at open.
    virtual void sayGoneAtOpen();

    // Runs a step of the save; a failure is logged and shown.
    bool guarded(const char* procedure, const std::function<void()>& step);
    void inform(const QString& text);
    // Asks whether to add another record.
    bool askAnother(int message, QMessageBox::Icon icon);
    // The next free number from `next` into `shown`; false, after saying
    // `limitMessage`, when it is above `max`.
    bool nextNumber(const std::function<int()>& next, int max, int limitMessage, QLabel* shown);
    static QString title();
    // Shows a stored text in its box whole, even when it is longer than
    // the box takes from the keyboard.
    static void showStored(QLineEdit* box, const QString& text);

    void keyPressEvent(QKeyEvent* event) override;

    QString mKey;  // of the record written last

private:
    void refuse(const Refusal& refusal);
    QString mSavedKey;
};
