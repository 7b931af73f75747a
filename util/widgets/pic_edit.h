#pragma once

#include <QLineEdit>
#include <QString>
#include <QVector>

// One-line edit that only takes text shaped by a picture: "9" a digit, "A" a letter,
// "X" any character from the blank upward, "|" makes the next character a literal, every other
// character is a literal. The user types only the variable characters; literals show in place
// and the caret skips them; a literal typed where the picture shows it is taken as that literal. The raw
// text (without literals) is what callers store and search.
class TPicEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPicEdit(QWidget *parent = nullptr);

    void SetPicture(const QString &picture);
    QString GetPicture() const { return m_picture; }

    void SetRawText(const QString &raw);
    QString GetRawText() const;

    // Raw text to displayed text.
    QString MergeMask(const QString &raw) const;
    // Displayed text to raw text; `position` (displayed) comes back as the raw position.
    QString StripMask(const QString &displayed, int *position = nullptr) const;
    bool IsValid(const QString &displayed) const;
    // True when the raw text takes its place under the picture whole.
    bool Fits(const QString &raw) const;
    // A character the picture refuses at its place turns the field to this plain picture instead of
    // being dropped, so that another maker's number keeps its letters; empty (the default) refuses.
    void SetPlainOnMisfit(const QString &plainPicture) { m_plainPicture = plainPicture; }

protected:
    // Called for every refused key; a beep.
    virtual void Reject();

    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Slot : char { Digit, Letter, Any, Literal };
    struct MaskPos {
        Slot slot;
        QChar literal;
    };

    bool IsLiteralAt(int pos) const;
    int InputCount() const;
    int DisplayIndexOfRaw(int rawIndex) const;
    void TypeCharacter(QChar ch);
    bool TakeAsLiteral(QChar ch, int caret, const QString &raw);
    void DeleteForward();
    void ArrowKey(QKeyEvent *event);
    void SelectionBounds(int *start, int *end) const;

    QString m_picture;
    QString m_plainPicture;
    QVector<MaskPos> m_mask;
};
