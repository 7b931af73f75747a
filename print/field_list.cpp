/*
 * Keeps the column layout of each kind of field list and matches it to the open catalogue. A
 * TFieldList works on its own copy: Load takes the entries of a ListColumnSet that the catalogue
 * can show, adds missing user fields and languages as hidden entries and sorts; Store writes the
 * copy back. The global lists store themselves when deleted, so the sets given to OpenFieldLists
 * must outlive CloseFieldLists. Edit runs the dialog on a global list or a temporary one, and the
 * block functions move a set to and from the profile.
 */
#include "print/field_list.h"

#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "print/catalogue_fields.h"
#include "print/customize_parts_list_dlg.h"
#include "util/load_text.h"

#include <optional>
#include <utility>

// One owned list per kind, null while the lists are closed; OpenFieldLists creates them and
// CloseFieldLists deletes them.
std::array<TFieldList *, FieldListKindCount> FieldLists{};

namespace {

constexpr int UserFieldCode = 13;
constexpr int LanguageCode = 22;
constexpr int InternalNumberCode = 11;
// A language entry's HeadingText is this base plus the language number, while a user field's
// HeadingText is its index in UserFieldNames.
constexpr int LanguageNameBase = 1600;

std::optional<QString> &AliasOverride() {
    // Optional rather than a plain string, so that an alias set to empty still overrides the ini
    // file.
    static std::optional<QString> alias;
    return alias;
}

// An entry the open catalogue can show: user fields and further languages that it has.
bool EntryFits(const FieldListEntry &e, const CatalogueFields &cat) {
    if (e.FieldCode == UserFieldCode)
        return cat.HasUserFields && e.HeadingText >= 0 && e.HeadingText < cat.UserFieldNames.size();
    if (e.FieldCode == LanguageCode) {
        if (!cat.HasDictionary || cat.LanguageNumbers.size() < 2)
            return false;
        // Starts at 1 because the catalogue's first language gets no entry of its own: with
        // LanguageNumbers {1, 3} only HeadingText 1603 fits.
        for (qsizetype i = 1; i < cat.LanguageNumbers.size(); ++i)
            if (e.HeadingText == LanguageNameBase + cat.LanguageNumbers[i])
                return true;
        return false;
    }
    return true;
}

} // namespace

void SetFieldListInternalAlias(const QString &alias) {
    AliasOverride() = alias;
}

QString FieldListInternalAlias() {
    if (AliasOverride())
        return *AliasOverride();
    return IniGetString(ProgramFilePath(IniFileName), QStringLiteral("Alias"), QStringLiteral("Internal"),
                        LoadText(45056))
        .left(12);
}

// User field names are looked up in the current catalogue at each call, so the index is checked
// again here and gives an empty string when out of range. A language without a text falls back to
// its number: 1607 becomes "Language 7".
QString FieldListEntry::GetHeading() const {
    if (FieldCode == UserFieldCode) {
        const CatalogueFields cat = CurrentCatalogueFields();
        return cat.HasUserFields && HeadingText >= 0 && HeadingText < cat.UserFieldNames.size()
                   ? cat.UserFieldNames[HeadingText]
                   : QString();
    }
    if (FieldCode == InternalNumberCode)
        return FieldListInternalAlias();
    const QString text = LoadText(1, HeadingText);
    // A language whose name the string table lacks is still told apart from the others.
    if (FieldCode == LanguageCode && text.isEmpty())
        return QStringLiteral("Language %1").arg(HeadingText - LanguageNameBase);
    return text;
}

QString FieldListEntry::GetDescription() const {
    // The names of these fields don't come from DescText, so the heading serves as the description
    // too.
    if (FieldCode == UserFieldCode || FieldCode == InternalNumberCode || FieldCode == LanguageCode)
        return GetHeading();
    return LoadText(1, DescText);
}

TFieldList::TFieldList(int kind, ListColumnSet *set, bool boundToGlobal)
    : kind_(kind), set_(set), global_(boundToGlobal) {
    Load();
}

// Only a global list stores itself. A temporary one from Edit is dropped without a trace unless
// Edit called Store.
TFieldList::~TFieldList() {
    if (global_)
        Store();
}

int TFieldList::Load() {
    columns_.Count = 0;
    visibleCount_ = 0;
    if (!set_)
        return 0;
    const int count = set_->Count;
    if (count < 0 || count > MaxListColumns) // -1: never filled; anything else is damage
        return 0;
    const CatalogueFields cat = CurrentCatalogueFields();
    for (int i = 0; i < count; ++i) {
        const FieldListEntry &e = set_->Entries[size_t(i)];
        if (e.FieldCode == 0 || e.Position == -1000)
            return 0;
        if (EntryFits(e, cat))
            columns_.Entries[size_t(columns_.Count++)] = e;
    }

    if (cat.HasUserFields) {
        for (int k = 0; k < cat.UserFieldNames.size(); ++k) {
            FieldListEntry *found = nullptr;
            for (int i = 0; i < columns_.Count && !found; ++i)
                if (columns_.Entries[size_t(i)].FieldCode == UserFieldCode &&
                    columns_.Entries[size_t(i)].HeadingText == k)
                    found = &columns_.Entries[size_t(i)];
            // A stored entry only has its link refreshed and keeps its position and width. A
            // missing field is appended hidden, so field 3 gets position -1 and link 5; the price
            // and cost fields are not appended.
            if (found)
                found->UserField = k + 2;
            else if (k != cat.PriceField && k != cat.CostField)
                Append(UserFieldCode, -1, 48, k, k, k + 2);
        }
    }
    if (cat.HasDictionary && cat.LanguageNumbers.size() > 1) {
        for (int i = 1; i < cat.LanguageNumbers.size(); ++i) {
            // Entries are matched by language number, since the index can differ between
            // catalogues. With LanguageNumbers {1, 3, 7}, language 7 has HeadingText 1607 and link
            // 2.
            const int name = LanguageNameBase + cat.LanguageNumbers[i];
            FieldListEntry *found = nullptr;
            for (int j = 0; j < columns_.Count && !found; ++j)
                if (columns_.Entries[size_t(j)].FieldCode == LanguageCode &&
                    columns_.Entries[size_t(j)].HeadingText == name)
                    found = &columns_.Entries[size_t(j)];
            if (found)
                found->UserField = i;
            else
                Append(LanguageCode, -1, 100, name, name, i);
        }
    }
    Sort();
    return 1;
}

void TFieldList::Store() {
    if (!set_)
        return;
    for (int i = 0; i < columns_.Count; ++i)
        set_->Entries[size_t(i)] = columns_.Entries[size_t(i)];
    if (kind_ != FieldListSixth)
        set_->Count = columns_.Count;
}

// Bubble sort that puts visible entries first, by rising position, and hidden ones last; equal
// positions keep their order. Positions 3, -1, 2 become 3, 2, -1, then 2, 3, -1, with two visible.
// Whoever changes a Position must call this again, or the order and visibleCount_ no longer match
// the entries.
void TFieldList::Sort() {
    auto &e = columns_.Entries;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < columns_.Count; ++i) {
            const FieldListEntry &a = e[size_t(i)];
            const FieldListEntry &b = e[size_t(i + 1)];
            const bool hiddenFirst = a.Position == -1 && b.Position != -1;
            const bool laterFirst = a.Position != -1 && b.Position != -1 && a.Position > b.Position;
            if (hiddenFirst || laterFirst) {
                std::swap(e[size_t(i)], e[size_t(i + 1)]);
                swapped = true;
            }
        }
    }
    visibleCount_ = 0;
    for (int i = 0; i < columns_.Count; ++i)
        if (e[size_t(i)].Position != -1)
            ++visibleCount_;
}

int TFieldList::Append(int code, int column, int width, int heading, int description, int link) {
    // A full list is left as it was, and the 0 tells the caller that nothing was added.
    if (columns_.Count >= MaxListColumns)
        return 0;
    columns_.Entries[size_t(columns_.Count++)] =
        FieldListEntry{code, column, width, heading, description, link};
    return 1;
}

// Compares exactly, case included, and returns the first match or null. The pointer refers to a
// slot in columns_, so after Sort it may show another entry.
FieldListEntry *TFieldList::FindByDescription(const QString &text) {
    for (int i = 0; i < columns_.Count; ++i)
        if (columns_.Entries[size_t(i)].GetDescription() == text)
            return &columns_.Entries[size_t(i)];
    return nullptr;
}

int TFieldList::Edit(QWidget *parent, int kind) {
    if (kind < 0 || kind >= FieldListKindCount || !FieldLists[size_t(kind)])
        return 0;
    return Edit(parent, kind, FieldLists[size_t(kind)]->Block());
}

int TFieldList::Edit(QWidget *parent, int kind, ListColumnSet *set) {
    // OpenFieldLists fills the slots together, so the parts list's slot tells whether the lists
    // are open at all.
    if (kind < 0 || kind >= FieldListKindCount || !FieldLists[FieldListPartsList])
        return 0;
    TFieldList *global = FieldLists[size_t(kind)];
    std::optional<TFieldList> temporary;
    TFieldList *list = global;
    // The global list is edited directly when `set` is its own block, since editing a separate
    // copy would leave it with the old layout. Any other set gets a temporary list, which lives in
    // the optional until Edit returns and so outlasts the dialog and the Store below.
    if (!global || !set || set != global->Block())
        list = &temporary.emplace(kind, set, false);
    ModalDialog<TCustomizePartsListDlg> dlg(*list, parent);
    if (dlg.DoModal() != IDOK)
        return 0;
    list->Store();
    return 1;
}

void OpenFieldLists(std::array<ListColumnSet, FieldListKindCount> &sets) {
    // Must come first: closing writes the old lists back to their sets, which the new lists may be
    // about to read.
    CloseFieldLists();
    for (int kind = 0; kind < FieldListKindCount; ++kind)
        FieldLists[size_t(kind)] = new TFieldList(kind, &sets[size_t(kind)], true);
}

void CloseFieldLists() {
    for (TFieldList *&list : FieldLists) {
        delete list;
        // With the slot cleared, a second close does nothing and Edit returns 0.
        list = nullptr;
    }
}

namespace {
const char *const BlockSections[] = {"FPLIVM", "FRD", "FHAF", "FDAF", "FTIVM"};
}

QString FieldListSection(int kind) {
    // The empty name makes LoadFieldListBlock and StoreFieldListBlock return at once, so the sixth
    // kind is not kept in the profile.
    if (kind < 0 || kind >= FieldListSixth)
        return {};
    return QStringLiteral("TCF\\") + QLatin1String(BlockSections[kind]);
}

void LoadFieldListBlock(ListColumnSet &set, int kind) {
    const QString section = FieldListSection(kind);
    if (section.isEmpty())
        return;
    set = ListColumnSet{};
    const int count = ProfileGetInt(section, QStringLiteral("NBF"), 0);
    // -1 marks a set that was never filled; it is kept apart from an empty one and
    // StoreFieldListBlock writes it back unchanged.
    if (count == -1) {
        set.Count = -1;
        return;
    }
    if (count < 0 || count > MaxListColumns)
        return;
    for (int i = 0; i < count; ++i) {
        // Each entry has its own subsection, such as TCF\FPLIVM\3 for the fourth entry of kind 0.
        const QString entry = QStringLiteral("%1\\%2").arg(section).arg(i);
        FieldListEntry &e = set.Entries[size_t(i)];
        e.FieldCode = ProfileGetInt(entry, QStringLiteral("ID"), 0);
        e.Position = ProfileGetInt(entry, QStringLiteral("COL"), 0);
        e.Width = ProfileGetInt(entry, QStringLiteral("PW"), 0);
        e.HeadingText = ProfileGetInt(entry, QStringLiteral("NM"), 0);
        e.DescText = ProfileGetInt(entry, QStringLiteral("DC"), 0);
        e.UserField = ProfileGetInt(entry, QStringLiteral("UI"), 0);
    }
    set.Count = count;
}

void StoreFieldListBlock(const ListColumnSet &set, int kind) {
    const QString section = FieldListSection(kind);
    if (section.isEmpty())
        return;
    // A count outside -1 to MaxListColumns is written as 0. Entries left in the profile by a
    // longer layout stay there, but loading reads only the first NBF of them.
    const int count = set.Count >= -1 && set.Count <= MaxListColumns ? set.Count : 0;
    ProfileWriteInt(section, QStringLiteral("NBF"), count);
    for (int i = 0; i < count; ++i) {
        const QString entry = QStringLiteral("%1\\%2").arg(section).arg(i);
        const FieldListEntry &e = set.Entries[size_t(i)];
        ProfileWriteInt(entry, QStringLiteral("ID"), e.FieldCode);
        ProfileWriteInt(entry, QStringLiteral("COL"), e.Position);
        ProfileWriteInt(entry, QStringLiteral("PW"), e.Width);
        ProfileWriteInt(entry, QStringLiteral("NM"), e.HeadingText);
        ProfileWriteInt(entry, QStringLiteral("DC"), e.DescText);
        ProfileWriteInt(entry, QStringLiteral("UI"), e.UserField);
    }
}

QString FieldListTitle(int kind) {
    static const int titles[] = {45172, 45174, 45175, 45173, 45225};
    if (kind >= 0 && kind < FieldListSixth)
        return LoadText(titles[kind]);
    // The sixth kind and out-of-range values share the title of kind 0.
    return LoadText(45172);
}
