// Units (jxc_dw), colours (jxc_color) and shelves (jxc_hjxx): three small
// code tables whose list windows double as pickers. Goods store the name of
// the entry, not its code, so nothing else refers to these tables and no
// delete is guarded by use; only the built-in shelf "100001" stays.
#pragma once

#include "masterdata/handback.h"
#include "masterdata/mdcommon.h"

#include <QString>

namespace jxc::masterdata {

struct CodeListDef {
    PickList list;
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString order;            // of the list ("id desc" newest first, "id" oldest first)
    int typedLimit;           // the designed input length of the name
    QString nameRequiredText; // refusal of an empty name
    QString deleteQuestion;
    QString builtInCode;      // refused on delete ('' for none)
    QString builtInText;
};

const CodeListDef &unitList();
const CodeListDef &colourList();
const CodeListDef &shelfList();

class CodeListLogic {
public:
    explicit CodeListLogic(const CodeListDef &def) : m_def(def) {}
    const CodeListDef &def() const { return m_def; }

    ListQuery listQuery() const;
    // The longest name the add dialog takes (the designed limit within the column).
    int nameLimit() const;

    // Adds an entry with the next code and the name trimmed and made SQL-safe
    // (makeSqlSafe); names need not be unique. An empty name is refused with
    // the list's text. Returns the new code ('' when refused).
    QString add(const QString &name) const;
    // The stored name of an entry.
    QString nameOf(const QString &code) const;

    // Deletes the entry after asking the list's question; the built-in code
    // is refused with its text first. True when deleted.
    bool remove(const QString &code) const;

    // Hands `name` back to the registered caller of ctx().gListCaller.
    bool handBack(const QString &name) const { return HandBack::handBack(m_def.list, name); }

private:
    const CodeListDef &m_def;
};

} // namespace jxc::masterdata
