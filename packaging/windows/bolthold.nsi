; The Windows installer of Bolthold, built on Linux with Debian's NSIS 3 (packaging/windows/CMakeLists.txt
; runs it; see "The Windows installer" in README.md):
;
;   makensis -DBOLTHOLD_EXE=<program.exe> -DBOLTHOLD_INSTRUCTIONS=<instructions.html>
;            -DBOLTHOLD_VERSION=<x.y.z> -DBOLTHOLD_OUTFILE=<setup.exe> bolthold.nsi
;
; It installs bolthold.exe and instructions.html for the current user (the default, also with /S:
; %LOCALAPPDATA%\Programs\Bolthold) or for all users (/AllUsers, or the choice page when run by an
; administrator: %ProgramFiles%\Bolthold), a Start-menu shortcut that starts Bolthold in the user's
; profile folder, and an uninstaller listed under Apps and Features. Bolthold keeps the locked folder in
; its working folder, and a standard user cannot write under Program Files: hence the shortcut's
; working folder. Uninstalling removes only what the installer put there; the settings in
; HKCU\Software\Bolthold and a locked folder stay.

!ifndef BOLTHOLD_EXE | BOLTHOLD_INSTRUCTIONS | BOLTHOLD_VERSION | BOLTHOLD_OUTFILE
    !error "Define BOLTHOLD_EXE, BOLTHOLD_INSTRUCTIONS, BOLTHOLD_VERSION and BOLTHOLD_OUTFILE (makensis -D)"
!endif

Unicode true
; bolthold.exe is a 64-bit program: so is its installer, which then sees the 64-bit registry and
; Program Files without redirection.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
; The installed files get the time of installation, and the installer's bytes do not depend on the
; times of the files it was built from.
SetDateSave off

!define PRODUCT Bolthold
!define PUBLISHER "The Bolthold developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bolthold"
!define SHORTCUT "$SMPROGRAMS\Bolthold.lnk"

Name "${PRODUCT}"
OutFile "${BOLTHOLD_OUTFILE}"
BrandingText "${PRODUCT} ${BOLTHOLD_VERSION}"

VIProductVersion "${BOLTHOLD_VERSION}.0"
VIAddVersionKey /LANG=0 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=0 LegalCopyright "Copyright 2026 ${PUBLISHER}, MIT License"
VIAddVersionKey /LANG=0 FileDescription "${PRODUCT} installer"
VIAddVersionKey /LANG=0 FileVersion "${BOLTHOLD_VERSION}"
VIAddVersionKey /LANG=0 ProductVersion "${BOLTHOLD_VERSION}"

; Current user or all users. "Highest": an administrator gets the choice page (and the elevation it
; needs); a standard user installs for themselves without being asked. The command line takes
; /AllUsers or /CurrentUser; silent (/S) installs default to the current user.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; A reinstallation goes where the last one went.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME InstallLocation
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinVer.nsh

!define MUI_ABORTWARNING

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define KEPT_TEXT "Your password and the record of a locked folder are kept in the registry \
(HKEY_CURRENT_USER\Software\Bolthold), and a locked folder stays where it is: install and start \
Bolthold again to unlock it, or move it back by hand. It is the folder named \
.{21EC2020-3AEA-1069-A2DD-08002B30309D} in the folder Bolthold was started from; from the Start menu \
that is your user folder."

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been removed from this computer.$\r$\n$\r$\n${KEPT_TEXT}"
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE English

Function .onInit
    ${IfNot} ${AtLeastWin10}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs Windows 10 or later." /SD IDOK
        Abort
    ${EndIf}
    ; A folder given with /D= wins over the one the install mode chooses.
    StrCpy $0 $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

; Sets the working folder of the shortcut $0 to %USERPROFILE%, unexpanded, so that every user who
; starts an all-users installation's shortcut works in their own profile folder. CreateShortcut can
; only store the installer's output folder, an expanded path. Clears $1 on success.
Function SetShortcutWorkingFolderToUserProfile
    StrCpy $1 "error"
    System::Call 'ole32::CoInitialize(p 0)'
    ; CLSID_ShellLink, IID_IShellLinkW
    System::Call 'ole32::CoCreateInstance(g "{00021401-0000-0000-C000-000000000046}", p 0, i 1, \
                  g "{000214F9-0000-0000-C000-000000000046}", *p .r2) i .r4'
    ${If} $4 = 0
        ; QueryInterface(IID_IPersistFile)
        System::Call '$2->0(g "{0000010b-0000-0000-C000-000000000046}", *p .r3) i .r4'
        ${If} $4 = 0
            ; IPersistFile::Load(STGM_READWRITE), IShellLinkW::SetWorkingDirectory, IPersistFile::Save
            System::Call '$3->5(w r0, i 2) i .r4'
            ${If} $4 = 0
                System::Call '$2->9(w "%USERPROFILE%") i .r4'
                ${If} $4 = 0
                    System::Call '$3->6(w r0, i 1) i .r4'
                    ${If} $4 = 0
                        StrCpy $1 ""
                    ${EndIf}
                ${EndIf}
            ${EndIf}
            System::Call '$3->2()'
        ${EndIf}
        System::Call '$2->2()'
    ${EndIf}
FunctionEnd

Section "${PRODUCT}" SectionProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "/oname=bolthold.exe" "${BOLTHOLD_EXE}"
    File "/oname=instructions.html" "${BOLTHOLD_INSTRUCTIONS}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; "Start in": Bolthold keeps the locked folder in its working folder, which must be the user's
    ; own and writable, never the installation folder. CreateShortcut stores the output folder.
    SetOutPath "$PROFILE"
    ClearErrors
    CreateShortcut "${SHORTCUT}" "$INSTDIR\bolthold.exe" "" "$INSTDIR\bolthold.exe" 0 SW_SHOWNORMAL "" \
        "Hide one folder behind a password"
    ${If} ${Errors}
        Abort "Could not create the Start-menu shortcut ${SHORTCUT}."
    ${EndIf}
    ${If} $MultiUser.InstallMode == AllUsers
        StrCpy $0 "${SHORTCUT}"
        Call SetShortcutWorkingFolderToUserProfile
        ${If} $1 != ""
            Abort "Could not set the working folder of the Start-menu shortcut ${SHORTCUT}."
        ${EndIf}
    ${EndIf}
    SetOutPath "$INSTDIR"

    ; Apps and Features: HKCU or HKLM, as the install mode chose (SHCTX).
    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${BOLTHOLD_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\bolthold.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
    ; In KiB, rounded up: everything in the installation folder, the uninstaller included.
    ${GetSize} "$INSTDIR" "/S=0B" $0 $1 $2
    System::Int64Op $0 + 1023
    Pop $0
    System::Int64Op $0 / 1024
    Pop $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
    SetDetailsPrint both
SectionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
    ; The installation being removed decides the mode, whatever the command line says: an all-users
    ; installation is the one whose entry in HKLM names this folder.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" InstallLocation
    ${If} $0 != ""
    ${AndIf} $0 == $INSTDIR
        ${If} $MultiUser.Privileges == Admin
        ${OrIf} $MultiUser.Privileges == Power
            Call un.MultiUser.InstallMode.AllUsers
        ${Else}
            MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} was installed for all users of this computer: \
                removing it needs an administrator." /SD IDOK
            Quit
        ${EndIf}
    ${Else}
        Call un.MultiUser.InstallMode.CurrentUser
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ; A running Bolthold cannot be removed: stop before anything else is.
    retry:
    ClearErrors
    Delete "$INSTDIR\bolthold.exe"
    ${If} ${Errors}
    ${AndIf} ${FileExists} "$INSTDIR\bolthold.exe"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running. Close it, then choose Retry." \
            /SD IDCANCEL IDRETRY retry
        Abort "${PRODUCT} is running; nothing was removed."
    ${EndIf}
    Delete "$INSTDIR\instructions.html"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: never anything the user put there.
    RMDir "$INSTDIR"
    Delete "${SHORTCUT}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; HKCU\Software\Bolthold and the locked folder are the user's: left alone.
    DetailPrint "${KEPT_TEXT}"
SectionEnd
