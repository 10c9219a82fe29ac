// DiaryMainQt's slots that the window's commands, views and entry work fill in; until then a
// signal that reaches one changes nothing.
#include "AppOmvariDiary/qt/diarymainqt.h"

#include "AppOmvariDiary/qt/diaryentryqt.h"
#include "AppOmvariDiary/qt/diarymainqtimpl.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibObject/object/ovidlist.h"

namespace Omvari {

void DiaryMainQt::edit_id_seq(const Omvari::OVIdList&) { }

// Until the entry commands take the editor's end, no slot hears it.
int DiaryMainQt::editNext(bool isNew)
{
    const OVIdSeq next = impl->m_pendingEdit.takeFirst();
    if (next.m_id < 0)
        return OVErrC_ok;
    OV_CHECK(DiaryEntryQt::editEntry(
        m_diary, m_qtData.get(), next.m_id, next.m_seq, isNew, OVSlotQt(), this));
    OV_CHECK(update());
    return OVErrC_ok;
}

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
