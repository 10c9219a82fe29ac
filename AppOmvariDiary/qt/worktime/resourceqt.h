// ResourceQt: the dialog that creates or edits one person of the plan: name, start and end date.
#pragma once

#include "AppOmvariDiary/qt/worktime/worktimedatesqt.h"

#include <memory>

class QString;

namespace Omvari {

class Diary;
class OVLineEditQt;
class Resource;

// Edits the stored resource in place inside the database's edit cycle: the
// edit is begun before the dialog opens, OK ends it as "Edit Resource" ("Create
// Resource" for a new one, one step with its creation), and Cancel, Escape or
// the window frame cancel it (a new resource goes again, leaving no trace).
class ResourceQt : public WorkTimeDatesQt
{
    Q_OBJECT

public:
    ResourceQt(Diary* diary, Resource* resource, QWidget* parent);
    ~ResourceQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // resource null: a new resource is created (committed by OK as "Create
    // Resource", the time type "Work" made sure of first) and edited; on
    // return resource points to it after OK and is null after a cancel.
    // OVErrC_ok whatever the user chose; a failure before the dialog opens
    // is answered.
    static int run(Diary* diary, Resource*& resource, QWidget* parent);

    int load() override;
    // Writes the fields into the resource and, with commit, ends the edit.
    // A date field whose text the user did not change gives the date it was
    // filled with; a changed one that does not read exactly is a user error
    // naming the field; an empty one is the open date.
    int storeFields(bool commit);
    // Cancels the edit, then closes; a failed cancel keeps the dialog open.
    int cancelDialog() override;

    OVLineEditQt* nameField() const;
    OVLineEditQt* startField() const override;
    OVLineEditQt* endField() const override;

public slots:
    void start_chosen(const QString& text) override;
    void end_chosen(const QString& text) override;

protected:
    // OK's final store.
    int storeForOk() override;

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
