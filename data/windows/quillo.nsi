; The Windows setup: installs Quillo for the user who runs it, without
; administrator rights, into the user's own programs folder, with a Start
; menu entry and an entry in "Apps" (Programs and Features). /S installs and
; uninstalls silently. Only what a setup installed is ever removed: it keeps
; the list of its files in the folder (uninstall.lst), and the uninstaller
; deletes those, then each folder that is left empty; what the user or
; another program put there stays. A newer setup run over an installed one
; removes the old files first, so nothing of the older version stays
; behind. The user's styles (Quillo_Data) and autosave lie outside the
; program's folder and stay.
;
; A 64-bit setup, as the program is. makensis -DVERSION=x.y.z -DSTAGE=<the program folder>
;          -DFILELIST=<the list of its files> -DICON=<quillo.ico> -DOUTFILE=<setup.exe> quillo.nsi
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "StrFunc.nsh"
!include "TextFunc.nsh"
${UnStrStr}

!define NAME "Quillo 文字画像"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrune.Quillo"
; Where ShellExecute, "start quillo" and the Run box find the program by
; its name, as siblings start it: the user's own App Paths.
!define APP_PATHS_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\quillo.exe"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillo"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1041 "CompanyName" "Kestrune"
VIAddVersionKey /LANG=1041 "FileDescription" "${NAME} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright © 2026 Kestrune"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE WarnOfOtherFiles
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillo.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

; A folder that holds files already, and not an installed Quillo, is named
; to the user before anything is put there: they stay, as the uninstaller
; removes only what was installed, but the user may have meant another.
Function WarnOfOtherFiles
    ${If} ${FileExists} "$INSTDIR\uninstall.lst"
        Return
    ${EndIf}
    FindFirst $0 $1 "$INSTDIR\*"
    ${DoWhile} $1 != ""
        ${If} $1 != "."
        ${AndIf} $1 != ".."
            FindClose $0
            MessageBox MB_YESNO|MB_ICONEXCLAMATION "フォルダー「$INSTDIR」には、既にファイルがあります。$\r$\nアンインストールでは、セットアップが入れたファイルだけを削除します。$\r$\nこのフォルダーにインストールしますか？" IDYES keep
            Abort
            keep:
            Return
        ${EndIf}
        FindNext $0 $1
    ${Loop}
    FindClose $0
FunctionEnd

Section
    ; An installed version is removed first, where it lies, and waited for:
    ; its own uninstaller, which removes only its own files. The first
    ; versions' uninstallers removed the whole folder, the user's files with
    ; it: those are left alone, and this version's files replace theirs.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.lst"
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        ExecWait '"$0\uninstall.exe" /S _?=$0'
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    File "/oname=uninstall.lst" "${FILELIST}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\quillo.exe" "" "$INSTDIR\quillo.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kestrune"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillo.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://kestrune.jp/"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKCU "${APP_PATHS_KEY}" "" "$INSTDIR\quillo.exe"
    WriteRegStr HKCU "${APP_PATHS_KEY}" "Path" "$INSTDIR"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; The files the list names, then its folders, deepest first, each only
    ; when nothing else is left in it. A line that would lead out of the
    ; folder is no file of the setup's.
    ClearErrors
    FileOpen $0 "$INSTDIR\uninstall.lst" r
    ${IfNot} ${Errors}
        ${Do}
            FileRead $0 $1
            ${If} ${Errors}
                ${ExitDo}
            ${EndIf}
            ${un.TrimNewLines} "$1" $1
            ${UnStrStr} $2 "$1" ".."
            ${UnStrStr} $3 "$1" ":"
            ${If} $1 != ""
            ${AndIf} $2 == ""
            ${AndIf} $3 == ""
                Delete "$INSTDIR\$1"
                RMDir "$INSTDIR\$1"
            ${EndIf}
        ${Loop}
        FileClose $0
    ${EndIf}
    Delete "$INSTDIR\uninstall.lst"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The name leads to this install only: another copy's stays.
    ReadRegStr $0 HKCU "${APP_PATHS_KEY}" ""
    ${If} $0 == "$INSTDIR\quillo.exe"
        DeleteRegKey HKCU "${APP_PATHS_KEY}"
    ${EndIf}
SectionEnd
