; The Windows installer: makensis -DVERSION=<version> -DSTAGE=<staged files> -DOUTFILE=<setup.exe>
; (scripts/package-windows gives them). On 64-bit Windows it installs the VST3, the 64-bit and the
; 32-bit VST 2.4 modules, the Standalone with a Start-menu entry and lowmancer-render.exe; on 32-bit
; Windows the 32-bit VST 2.4 module and the 32-bit renderer. The uninstaller, listed in Windows'
; programs list, removes what was installed and nothing else: never the presets in %APPDATA%.

Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define PRODUCT "Lowmancer"
!define COMPANY "Tessa_Line"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${COMPANY} ${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COMPANY}"

Var Vst64Folder
Var Vst32Folder
Var MadeFolders ; the shared plug-in folders this installation created, for the uninstaller

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Standalone and tools"
!define MUI_PAGE_HEADER_SUBTEXT "Where the Standalone application and lowmancer-render.exe go."
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_PRE Skip64BitPage
!define MUI_PAGE_HEADER_TEXT "VST 2.4 plug-in, 64-bit"
!define MUI_PAGE_HEADER_SUBTEXT "The folder your 64-bit host scans for VST 2.4 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts the 64-bit Lowmancer.dll in this folder. The VST3 always goes to the common VST3 folder."
!define MUI_DIRECTORYPAGE_VARIABLE $Vst64Folder
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "VST 2.4 plug-in, 32-bit"
!define MUI_PAGE_HEADER_SUBTEXT "The folder your 32-bit host scans for VST 2.4 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts the 32-bit Lowmancer.dll in this folder, apart from the 64-bit one."
!define MUI_DIRECTORYPAGE_VARIABLE $Vst32Folder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
        StrCpy $Vst64Folder "$PROGRAMFILES64\VstPlugins"
    ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES32\${COMPANY}\${PRODUCT}"
    ${EndIf}
    StrCpy $Vst32Folder "$PROGRAMFILES32\VstPlugins"
    ; An update keeps the folders chosen before.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Folder"
    ${If} $0 != ""
        StrCpy $Vst64Folder $0
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Folder"
    ${If} $0 != ""
        StrCpy $Vst32Folder $0
    ${EndIf}
    ReadRegStr $MadeFolders HKLM "${UNINSTALL_KEY}" "MadeFolders"
FunctionEnd

Function Skip64BitPage
    ${IfNot} ${RunningX64}
        Abort
    ${EndIf}
FunctionEnd

; Notes a shared folder that is about to be created, so that the uninstaller removes it again
; (if it is then empty).
!macro NoteNewFolder folder
    ${IfNot} ${FileExists} "${folder}\*.*"
        StrCpy $MadeFolders "$MadeFolders${folder}|"
    ${EndIf}
!macroend

Section "Lowmancer"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    ${If} ${RunningX64}
        File "${STAGE}\Standalone\Lowmancer.exe"
        File "${STAGE}\Tools (64-bit)\lowmancer-render.exe"
        !insertmacro NoteNewFolder "$COMMONFILES64\VST3"
        SetOutPath "$COMMONFILES64\VST3\Lowmancer.vst3\Contents\x86_64-win"
        File "${STAGE}\VST3\Lowmancer.vst3\Contents\x86_64-win\Lowmancer.vst3"
        !insertmacro NoteNewFolder "$Vst64Folder"
        SetOutPath "$Vst64Folder"
        File "${STAGE}\VST2 (64-bit)\Lowmancer.dll"
        CreateShortcut "$SMPROGRAMS\Lowmancer.lnk" "$INSTDIR\Lowmancer.exe"
    ${Else}
        File "${STAGE}\Tools (32-bit)\lowmancer-render.exe"
    ${EndIf}
    !insertmacro NoteNewFolder "$Vst32Folder"
    SetOutPath "$Vst32Folder"
    File "${STAGE}\VST2 (32-bit)\Lowmancer.dll"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst64Folder" "$Vst64Folder"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst32Folder" "$Vst32Folder"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "MadeFolders" "$MadeFolders"
SectionEnd

; Removes the shared folders in $MadeFolders ("a|b|") that are empty now.
Function un.RemoveMadeFolders
    ${Do}
        StrCpy $1 ""
        StrLen $2 $MadeFolders
        ${If} $2 == 0
            ${Break}
        ${EndIf}
        ; $1: the first entry, $MadeFolders: the rest
        StrCpy $3 0
        ${Do}
            StrCpy $4 $MadeFolders 1 $3
            ${If} $4 == "|"
            ${OrIf} $4 == ""
                ${Break}
            ${EndIf}
            IntOp $3 $3 + 1
        ${Loop}
        StrCpy $1 $MadeFolders $3
        IntOp $3 $3 + 1
        StrCpy $MadeFolders $MadeFolders "" $3
        ${If} $1 != ""
            RMDir "$1"
        ${EndIf}
    ${Loop}
FunctionEnd

Section "Uninstall"
    SetShellVarContext all
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    ReadRegStr $Vst64Folder HKLM "${UNINSTALL_KEY}" "Vst64Folder"
    ReadRegStr $Vst32Folder HKLM "${UNINSTALL_KEY}" "Vst32Folder"
    ReadRegStr $MadeFolders HKLM "${UNINSTALL_KEY}" "MadeFolders"

    Delete "$INSTDIR\Lowmancer.exe"
    Delete "$INSTDIR\lowmancer-render.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$INSTDIR\.."
    Delete "$SMPROGRAMS\Lowmancer.lnk"
    ${If} ${RunningX64}
        Delete "$COMMONFILES64\VST3\Lowmancer.vst3\Contents\x86_64-win\Lowmancer.vst3"
        RMDir "$COMMONFILES64\VST3\Lowmancer.vst3\Contents\x86_64-win"
        RMDir "$COMMONFILES64\VST3\Lowmancer.vst3\Contents"
        RMDir "$COMMONFILES64\VST3\Lowmancer.vst3"
    ${EndIf}
    ${If} $Vst64Folder != ""
        Delete "$Vst64Folder\Lowmancer.dll"
    ${EndIf}
    ${If} $Vst32Folder != ""
        Delete "$Vst32Folder\Lowmancer.dll"
    ${EndIf}
    Call un.RemoveMadeFolders
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
