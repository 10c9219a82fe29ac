// OVExternalEditQt: hands an edited text to the user's own editor program and reads it back.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace Omvari {

class OVDatabase;
class OVProcess;

// The step the schema and script editors share.  The program is the
// "Editor" parameter split into words, started with an argument list whose
// last word is the temporary file; no shell reads any of it.  The edit
// waits for the program with the Qt events going on, so the window repaints
// and its timers run; the widgets the caller names wait meanwhile.
class OVExternalEditQt
{
public:
    OVExternalEditQt();
    ~OVExternalEditQt();
    OVExternalEditQt(const OVExternalEditQt&) = delete;
    OVExternalEditQt& operator=(const OVExternalEditQt&) = delete;

    // Whether the "Editor" parameter names a program.
    static bool editorNamed();
    // "<plan file name>.editSpec.<object id>" in the cache location.
    static std::string tempFilePath(const OVDatabase* database, int objectId);

    // Writes text to path, runs the editor on it and reads the file back
    // into edited, one line break after each line.  edited stays empty when
    // no editor is named, the program does not start or cancel ended it.
    // waiting: buttons are disabled and text fields made read-only for the
    // run, then given back their state.  A file that cannot be written or
    // read raises a user error; the file is deleted in every case.
    int edit(const std::string& path, const std::string& text, const std::vector<QWidget*>& waiting,
        std::optional<std::string>& edited);
    bool running() const;
    // Ends the running program; its file is not read back.
    int cancel();

private:
    OVProcess* m_editor = nullptr; // the running program; on edit's stack
    bool m_cancelled = false; // cancel ended the running program
};

} // namespace Omvari
