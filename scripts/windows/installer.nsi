; The Windows installer: a 64-bit program itself, into Program Files, a Start-menu entry, an
; uninstaller, silent with /S. The books live in %ProgramData%\jxc\data, and
; what else the program writes (layouts, pictures, notes, saved templates,
; backups) beside them in %ProgramData%\jxc, which an upgrade or an uninstall
; never touches.
; makensis -DVERSION=... -DSRCDIR=... -DUNINSTALL_LIST=... -DOUTFILE=... installer.nsi
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "进销存管理系统"
!define REGKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\jxc"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\jxc"
InstallDirRegKey HKLM "${REGKEY}" "InstallLocation"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "本程序需要64位Windows。" /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section "Install"
  SetShellVarContext all
  ; An upgrade replaces the program's files; the books are not here.
  SetOutPath "$INSTDIR"
  File /r "${SRCDIR}\*.*"
  ; The books, the master database and all else the program writes: one
  ; folder every user may write.
  CreateDirectory "$APPDATA\jxc\data"
  nsExec::Exec 'icacls "$APPDATA\jxc" /grant *S-1-5-32-545:(OI)(CI)M /T /Q'
  Pop $0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\jxc.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\卸载${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${REGKEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${REGKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${REGKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${REGKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${REGKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${REGKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${REGKEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ; What was shipped goes; what the program made beside itself stays, and
  ; the books in %ProgramData%\jxc are never touched.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\卸载${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${REGKEY}"
SectionEnd
