// DiaryMainQt's slots that the window's commands, views and entry work fill in; until then a
// signal that reaches one changes nothing.
#include "AppOmvariDiary/qt/diarymainqt.h"

#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovidlist.h"

namespace Omvari {

void DiaryMainQt::schema_applied() { }

void DiaryMainQt::new_selected() { }

void DiaryMainQt::recent_selected() { }

void DiaryMainQt::open_selected() { }

void DiaryMainQt::save_selected() { }

void DiaryMainQt::saveas_selected() { }

void DiaryMainQt::import_selected() { }

void DiaryMainQt::export_selected() { }

void DiaryMainQt::about_selected() { }

void DiaryMainQt::manual_selected() { }

void DiaryMainQt::preferences_selected() { }

void DiaryMainQt::on_actionObjectSpecs_triggered() { }

void DiaryMainQt::on_actionGlobalScripts_triggered() { }

void DiaryMainQt::on_actionOwnerDetails_triggered() { }

void DiaryMainQt::on_actionResources_triggered() { }

void DiaryMainQt::on_actionChangeUser_triggered() { }

void DiaryMainQt::on_actionToolsWorkHours_triggered() { }

} // namespace Omvari
