// LoginQt: the choice of the plan's resource who is the planner window's current user.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

class QComboBox;

namespace Omvari {

class Diary;

// The choice stores nothing: the caller keeps the id it answers.  The list
// shows the resources by name; it opens on the given user, or on the plan's
// first resource (in the plan's order) when the given user is none of them.
class LoginQt : public OVDialogQt
{
    Q_OBJECT

public:
    LoginQt(Diary* diary, int currentUser, QWidget* parent = nullptr);
    ~LoginQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    // The id of the resource that becomes the current user: -1 for a plan
    // without resources and the only one's id for a plan with one, both
    // without showing anything; else the choice after OK, currentUser after
    // any other end of the run.
    static int run(Diary* diary, int currentUser, QWidget* parent);

    int userId() const;
    QComboBox* resourceCombo() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void on_resourceCombo_currentIndexChanged(int index);

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
