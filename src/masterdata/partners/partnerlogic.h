// Suppliers (jxc_ghsxx) and customers (jxc_khxx): listing and searching,
// adding with an opening balance, modifying, forbidding, the search-code
// edit and deleting.
//
// The two partner kinds are twins; PartnerProfile holds what differs (tables,
// column prefix, ledger kind, texts), PartnerLogic does the work and
// SupplierLogic / CustomerLogic pick the profile.
//
// An opening balance is an audited payable (YF) or receivable (YS)
// registration in jxc_ysyfk_dj with its row in the partner ledger jxc_ysyfk;
// the partner's balance column (ghs_lwje / kh_lwje) follows from the ledger
// (recalcYsyfkLjje), never from a value a dialog read earlier.
#pragma once

#include "core/db/db.h"
#include "masterdata/mdcommon.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace jxc::masterdata {

// Inserts a region (jxc_zone) with the next code and its search code when the
// name is not empty and not there yet. Returns true when a row was inserted.
bool addZoneIfMissing(const QString &zoneName);

enum class PartnerKind { Supplier, Customer };

struct PartnerProfile {
    PartnerKind kind;
    QString table;          // jxc_ghsxx / jxc_khxx
    QString prefix;         // column prefix: "ghs" / "kh"
    QString ledgerKind;     // k_type: "ghs" / "kh"
    QString djlx;           // registration prefix: "YF" / "YS"
    QString openingText;    // k_djtxt and k_fkfs of the opening row
    QString openingNote;    // k_note of an opening entered in the dialog
    QString importNote;     // k_note of an opening brought by the import
    QStringList ledgerFlags;  // stock-ledger kinds whose ghs_sn/ghs_name is this partner
    int noteLimit;          // characters of the note that are stored (0: all)
    int noteTyped;          // characters the note field takes
    QString nameRequiredText;
    QString duplicateAddQuestion;
    QString duplicateModiQuestion;
    QString usedText;
    QString builtInText;
    QString deleteQuestion;
    QString listSelect;     // the list's select and from clause
    QString listJoin;       // its join condition ('' when none)
    QString listAlias;      // "" or "a." before the partner's columns in the list
    QString typeColumn;     // the stored type name: gt_name / kt_name

    QString col(const char *name) const { return prefix + QLatin1Char('_') + QString::fromLatin1(name); }
};

const PartnerProfile &supplierProfile();
const PartnerProfile &customerProfile();
const PartnerProfile &partnerProfile(PartnerKind kind);

inline const QString kBuiltInPartnerSn = QStringLiteral("100001");

// What the add and modify dialogs hand to the logic, as typed.
struct PartnerInput {
    QString name;
    QString typeName;   // supplier: the type combo's text; customer: the type's name
    QString typeCode;   // customer: kt_sn of the chosen type
    QString zone;
    QString lxr;
    QString tele;
    QString address;
    QString note;
    double amount = 0;  // the opening balance
    bool isDefault = false;
    bool forbid = false;
};

// The six fields of the advanced search.
struct PartnerSearch {
    QString name;
    QString lxr;
    QString tele;
    QString address;
    QString type;
    QString zone;
};

class PartnerLogic {
public:
    explicit PartnerLogic(const PartnerProfile &profile) : m_profile(profile) {}
    virtual ~PartnerLogic() = default;
    const PartnerProfile &profile() const { return m_profile; }

    // The longest text an editor of the column takes (the designed length
    // within the column's width).
    int inputLimit(const QString &column) const;

    // --- list -------------------------------------------------------------------
    // Every partner, forbidden ones included, in row order (customers with
    // their type's name as ktname).
    ListQuery listQuery() const;
    // A typed key contained in the code, name, search code, contact,
    // telephone or address (any of them). An empty key lists every row.
    ListQuery keySearch(const QString &key) const;
    // Every given field contained in its column (all of them).
    ListQuery advancedSearch(const PartnerSearch &criteria) const;
    QVariantMap partner(const QString &sn) const;

    // --- opening balance ----------------------------------------------------------
    // Whether the opening balance may still be edited: the partner's only
    // ledger row is its opening row.
    bool openingEditable(const QString &sn) const;

    // --- writes ----------------------------------------------------------------------
    // Adds a partner (asking about a duplicate name first); returns its code,
    // '' when refused or not confirmed. A non-zero amount books the opening.
    QString add(const PartnerInput &input) const;
    // Modifies a partner. `openingEditable` tells whether the dialog offered
    // the opening amount: only then are the opening rows set to the amount
    // and the balance rebuilt from the ledger; otherwise the balance column
    // is left alone. A new name is copied onto this partner's stock-ledger
    // rows. False when refused or not confirmed.
    bool modify(const QString &sn, const PartnerInput &input, bool openingEditable) const;
    // Deletes after the guards and the question; false when refused or not
    // confirmed.
    bool remove(const QString &sn) const;
    // Why the partner may not be deleted ('' when it may).
    QString deleteRefusal(const QString &sn) const;
    void setForbid(const QString &sn, bool forbid) const;
    // Stores a typed search code (trimmed, upper-cased, within 20 characters).
    void setJm(const QString &sn, const QString &jm) const;

    // Books an opening balance: the audited registration and its ledger row,
    // then the balance from the ledger. Runs inside the caller's transaction.
    // `uSn` is the handler, `note` the registration's note.
    void bookOpening(const QString &sn, double amount, const QString &uSn, const QString &note) const;
    // The same for many partners (imports): through statements prepared once,
    // under the given document number and date. The partner's leftovers are
    // removed first, so its opening is its only row and needs no balance
    // recalculation.
    void writeOpening(db::StatementCache &statements, const QString &sn, double amount, const QString &uSn,
                      const QString &note, const QString &djh, const QString &date) const;
    // The first document number of openings booked today.
    QString newOpeningDjh() const;

protected:
    // Whether anything but the partner's own opening names it.
    virtual bool hasBusiness(const QString &sn) const = 0;
    // Rows that go with a deleted partner (besides its record).
    virtual void deleteDependants(const QString &sn) const;
    // The type columns of a save.
    virtual void typeValues(const PartnerInput &input, QStringList *columns, QVariantList *values) const = 0;

private:
    struct Cleaned {
        QString name, jm, lxr, tele, address, note, zone;
    };
    Cleaned clean(const PartnerInput &input) const;
    ListQuery listWhere(const QStringList &conditions, const QVariantList &binds) const;
    bool refuseName(const PartnerInput &input) const;
    bool hasOtherNamed(const QString &name, qint64 exceptId) const;

    const PartnerProfile &m_profile;
};

class SupplierLogic : public PartnerLogic {
public:
    SupplierLogic() : PartnerLogic(supplierProfile()) {}

    // The documents that name a supplier by its code.
    static const QList<CodeReference> &documentReferences();

protected:
    bool hasBusiness(const QString &sn) const override;
    void typeValues(const PartnerInput &input, QStringList *columns, QVariantList *values) const override;
};

class CustomerLogic : public PartnerLogic {
public:
    CustomerLogic() : PartnerLogic(customerProfile()) {}

    static const QList<CodeReference> &documentReferences();

protected:
    bool hasBusiness(const QString &sn) const override;
    void deleteDependants(const QString &sn) const override;
    void typeValues(const PartnerInput &input, QStringList *columns, QVariantList *values) const override;
};

// The logic of the partner kind.
std::unique_ptr<PartnerLogic> makePartnerLogic(PartnerKind kind);

// The copy of a partner's name on the stock ledger: the rows of this
// partner's own movement kinds, by code.
void copyNameToLedger(const PartnerProfile &profile, const QString &sn, const QString &name);

} // namespace jxc::masterdata
