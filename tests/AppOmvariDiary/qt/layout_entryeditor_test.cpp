// Layout check of the entry editor's details page on a real screen, at the heights it is usually
// given: nothing lies under the scroll bar, and a date picker's button fills its field.
#include "tests/AppOmvariDiary/qt/entryeditorfixture.h"

#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovscrollareaqt.h"
#include "tests/common/windowwait.h"

#include <QScrollBar>
#include <QTest>

namespace {

using namespace Omvari;

class LayoutEntryEditor : public EntryEditor
{
};

QString describe(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            return text + " in " + w->objectName();
    }
    return text;
}

// Every shown widget of the area's contents that reaches past the right edge of its viewport,
// under the vertical bar when that shows.
QStringList underTheBar(OVScrollAreaQt& area)
{
    QStringList found;
    const QWidget* viewport = area.viewport();
    QWidget* contents = area.widget();
    for (const QWidget* widget : contents->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(contents))
            continue;
        const int right = widget->mapTo(viewport, QPoint(widget->width(), 0)).x();
        if (right > viewport->width())
            found << describe(widget)
                    + QStringLiteral(" ends at %1 of %2").arg(right).arg(viewport->width());
    }
    return found;
}

// Every picker button of the area's fields that is not as tall as the inside of its field.
QStringList slimButtons(OVScrollAreaQt& area)
{
    QStringList found;
    for (const OVLineEditQt* field : area.widget()->findChildren<OVLineEditQt*>()) {
        const QWidget* button = field->fieldButton();
        if (!button || !field->isVisibleTo(area.widget()) || !button->isVisibleTo(field))
            continue;
        if (button->height() != field->height() - 4 || !field->rect().contains(button->geometry()))
            found << describe(field)
                    + QStringLiteral(": a button %1 high in a field %2 high")
                          .arg(button->height())
                          .arg(field->height());
    }
    return found;
}

TEST_F(LayoutEntryEditor, DetailsFieldsClearOfTheScrollBarAtUsualHeights)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    const int task = add('T', "Write the quarterly report");
    entry(task).getTime()->setDue(at(9, 17));
    const int meeting = add('A', "Review with Müller");
    entry(meeting).getSpent()->setDate(OVDateSlot(at(5, 9), at(5, 10, 30)));
    settle();
    for (const int id : { task, meeting }) {
        for (const int height : { 600, 640, 706, 900 }) {
            const QString name = QStringLiteral("entryeditor-details-%1-%2")
                                     .arg(id == task ? "task" : "appointment")
                                     .arg(height);
            SCOPED_TRACE(name.toStdString());
            DiaryEntryQt editor(&plan, &entry(id), &data, nullptr);
            ASSERT_EQ(editor.init(), OVErrC_ok);
            ASSERT_EQ(editor.load(), OVErrC_ok);
            editor.resize(editor.sizeHint().width(), height);
            editor.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, OvTest::windowHangGuardMs));
            OvTest::settleLayouts();
            ASSERT_EQ(editor.height(), height);
            OVScrollAreaQt& area = *editor.form().detailsScroll;
            EXPECT_EQ(underTheBar(area).join('\n').toStdString(), "");
            EXPECT_EQ(slimButtons(area).join('\n').toStdString(), "");
            EXPECT_FALSE(area.widget()->findChildren<OVLineEditQt*>().isEmpty());
            EXPECT_FALSE(OvTest::saveScreenshot(&editor, name).isEmpty());
            editor.hide();
        }
    }
}

} // namespace
