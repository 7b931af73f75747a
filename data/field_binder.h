// Column binders: one per bound column, moving a value between its buffer and the current row.
#pragma once

#include <QByteArray>
#include <QString>

class TDbTable;

class TFieldBinder {
public:
    static constexpr int NameMax = 25;

    TFieldBinder() = default;
    TFieldBinder(const TFieldBinder &) = delete;
    TFieldBinder &operator=(const TFieldBinder &) = delete;
    virtual ~TFieldBinder() = default;

    virtual int GetType() const = 0; // 1 text, 3 number
    // 0 on success, 1 on error.
    virtual int Get() = 0;
    virtual int Put() = 0;
    virtual void Clear() = 0;

    int Ordinal() const { return ordinal; }
    const QString &Name() const { return name; }

protected:
    // Resolves the ordinal and name; 1 when a named column does not exist (the box has been shown).
    int BindCommon(TDbTable *table, int ordinal, const char *name, int *declaredSize);
    void ShowError(int captionId, const QString &description) const;

    quint16 ordinal = 0;
    TDbTable *table = nullptr;
    QString name;
};

class TTextBinder : public TFieldBinder {
public:
    int GetType() const override { return 1; }
    int Get() override;
    int Put() override;
    void Clear() override { value.clear(); }

    int Bind(TDbTable *table, int ordinal, const char *name = nullptr);
    // Copies the text, cut to Size() - 1 characters.
    void SetText(const QString &text);
    void SetUtf8(QByteArrayView text);

    QString Text() const { return QString::fromUtf8(value); }
    const QByteArray &Utf8() const { return value; }
    int Size() const { return size; }

private:
    // A stored text as read: cut like SetUtf8, a longer one noted as over-long.
    void SetStored(QByteArrayView text);

    QByteArray value; // UTF-8, at most size - 1 characters
    quint16 size = 0;
};

class TNumBinder : public TFieldBinder {
public:
    int GetType() const override { return 3; }
    int Get() override;
    int Put() override;
    void Clear() override { value = 0; }

    int Bind(TDbTable *table, int ordinal, const char *name = nullptr);

    double value = 0;
};

// Which user-defined columns hold a price, a cost and a modification date; the index counts user
// columns from 0 at the third column.
struct UserColumnRole {
    bool present = false;
    int index = 0;
};
struct UserColumnRolesState {
    UserColumnRole price, cost, modified;
    void Clear() { *this = {}; }
};
extern UserColumnRolesState UserColumnRoles;

int BindUserColumn(TDbTable *table, TTextBinder &binder, int ordinal);

// At most maxChars characters of UTF-8 text, never cut inside a character.
QByteArrayView CutUtf8(QByteArrayView text, int maxChars);
