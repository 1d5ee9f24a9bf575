// The skin in force: loads skin files (skintheme.h) and applies them to the
// whole application, and keeps each operator's choice in jxc_skin (one row
// per operator: skin_name, a_name).
//
// The shell calls it at three moments: before the login with the first
// skin of jxc_skin (changeSkin(firstSkinName())), as the last step of a
// login (setAdminSkin) and from the skin window (TF_Skin). The skin stays in
// force until the next of these.
#pragma once

#include "admin/skintheme.h"

#include <QString>

namespace jxc::admin {

class SkinManager {
public:
    static SkinManager &instance();

    // The folder of the skin files: <program folder>/skinfiles unless set
    // (an empty text returns to that).
    void setSkinFolder(const QString &folder);
    QString skinFolder() const;
    QString skinFilePath(const QString &name) const;

    // ChangeSkin: loads the skin file of `name` and applies it. An empty
    // name stands for the default skin. A missing or damaged file (or a
    // name that cannot be a file name) applies the built-in default theme
    // and tells the operator so. True when the file's theme is in force.
    bool changeSkin(const QString &name);
    // The logged-in operator's skin (operatorSkinName of ctx().gAdminName).
    bool setAdminSkin();

    // The name asked for last ('' before the first change) and whether the
    // built-in theme stands in for it.
    QString currentSkin() const { return m_current; }
    bool isFallback() const { return m_fallback; }
    const SkinTheme &currentTheme() const { return m_theme; }

    // --- jxc_skin --------------------------------------------------------------
    // The skin shown before anybody logs in: the first row by id ('' for none).
    static QString firstSkinName();
    // The operator's skin; an operator without a row gets the row
    // (kDefaultSkinName, name) and that skin.
    static QString operatorSkinName(const QString &adminName);
    // "确定更换": the operator's row takes `skinName` (the row is added when
    // it went missing meanwhile).
    static void storeOperatorSkin(const QString &adminName, const QString &skinName);

    // Puts a theme on the application: the Fusion style (with a visible
    // frame for check boxes on dark fields), its palette and its style sheet
    // (none clears the previous one). Without a QApplication nothing happens.
    static void applyTheme(const SkinTheme &theme);

private:
    SkinManager() = default;

    QString m_folder;
    QString m_current;
    bool m_fallback = false;
    SkinTheme m_theme;
};

} // namespace jxc::admin
