#pragma once
// What the installer's windows report to the program. The entry creates the
// windows and hands them this; the windows call nothing else of the entry.
class IInstallerWindowEvents {
public:
    virtual ~IInstallerWindowEvents() {}
    // The install button works only while the skin archive is open.
    virtual bool SkinOpen() const = 0;
    // The user asked for the install into InstallFolder (installer_state.h).
    // False when the install could not start; the program then ends without
    // installing, as it does when the window has hidden itself.
    virtual bool StartInstall() = 0;
    // The user ended the program, or the window is gone.
    virtual void Quit() = 0;
};
