// Cut one-line texts of labels and buttons: the elider a widget keeps is found among its children
// by type alone.
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// A widget whose first child is some other object (a timer, a plain object
// with a name) gets its text, and the other object keeps what it was.
TEST(ElidedText, AWidgetWhoseFirstChildIsAnotherObjectGetsItsTextAndNothingElseChanges)
{
    QWidget window;
    window.resize(400, 80);
    auto* button = new QPushButton(&window);
    button->setGeometry(0, 0, 120, 30);
    auto* label = new QLabel(&window);
    label->setGeometry(0, 40, 120, 30);

    auto* timer = new QTimer(button);
    timer->setObjectName(QStringLiteral("owner's timer"));
    timer->setInterval(1234);
    auto* other = new QObject(label);
    other->setObjectName(QStringLiteral("owner's object"));
    other->setProperty("text", QStringLiteral("kept"));

    const int buttonChildren = button->children().size();
    const int labelChildren = label->children().size();
    const QString text
        = QStringLiteral("Prepare the quarterly report for the board and its annexes");
    setElidedText(button, text);
    setElidedText(label, text);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
    setElidedText(button, text + QStringLiteral(" again"));
    setElidedText(label, text + QStringLiteral(" again"));

    // What the user sees: the head of the text, cut where the widget ends.
    for (const QString& shown : { button->text(), label->text() }) {
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Prepare"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    }
    EXPECT_EQ(elidedSource(button), text + QStringLiteral(" again"));
    EXPECT_EQ(elidedSource(label), text + QStringLiteral(" again"));

    EXPECT_EQ(timer->objectName(), QStringLiteral("owner's timer"));
    EXPECT_EQ(timer->interval(), 1234);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(other->objectName(), QStringLiteral("owner's object"));
    EXPECT_EQ(other->property("text").toString(), QStringLiteral("kept"));
    // Each widget made one elider of its own and found it again.
    EXPECT_EQ(button->children().size(), buttonChildren + 1);
    EXPECT_EQ(label->children().size(), labelChildren + 1);
}

} // namespace
