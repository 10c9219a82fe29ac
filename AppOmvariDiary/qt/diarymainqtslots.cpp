// DiaryMainQt's slots that the window's commands, views and entry work fill in; until then a
// signal that reaches one changes nothing.
#include "AppOmvariDiary/qt/diarymainqt.h"

#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovidlist.h"

namespace Omvari {

void DiaryMainQt::edit_id_seq(const Omvari::OVIdList&) { }

void DiaryMainQt::edited_id(int) { }

void DiaryMainQt::create_child_id(int) { }

void DiaryMainQt::close_details() { }

void DiaryMainQt::close_timesheet() { }

void DiaryMainQt::on_actionCut_triggered() { }

void DiaryMainQt::on_actionCopy_triggered() { }

void DiaryMainQt::on_actionPaste_triggered() { }

void DiaryMainQt::on_actionPasteAs_triggered() { }

void DiaryMainQt::on_actionDelete_triggered() { }

void DiaryMainQt::on_actionCreateChild_triggered() { }

void DiaryMainQt::on_actionCreateSibling_triggered() { }

void DiaryMainQt::on_actionEdit_triggered() { }

void DiaryMainQt::on_actionComplete_triggered() { }

void DiaryMainQt::on_actionStartSession_triggered() { }

void DiaryMainQt::on_actionMovePlanDown_triggered() { }

void DiaryMainQt::on_actionCommandRun_triggered() { }

void DiaryMainQt::on_actionCommandRunAll_triggered() { }

void DiaryMainQt::on_actionCommandSkip_triggered() { }

void DiaryMainQt::on_actionCommandClear_triggered() { }

void DiaryMainQt::on_actionPostpone_triggered() { }

void DiaryMainQt::on_actionPlanMenu_triggered() { }

void DiaryMainQt::on_actionTimesheet_triggered() { }

void DiaryMainQt::on_treeView_itemActivated(QTreeWidgetItem*, int) { }

} // namespace Omvari
