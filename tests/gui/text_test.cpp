// Texts cross into widgets and back without changing a byte.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "widgets/Text.h"

using namespace pictoday;
using namespace std::string_literals;

namespace {

const std::string kNames[] = {
    "/pictures/caf\xe9.bmp",              // Latin-1
    "/pics/caf\xc3\xa9 \xe2\x82\xac.bmp", // UTF-8
    "/pics/\x80\xbf.bmp",                 // lone continuation bytes
    "/pics/cut\xe2\x82",                  // a sequence cut short
    "/pics/\xc0\xaf\xed\xa0\x80.bmp",     // overlong form, encoded surrogate
    "/pics/\xf0\x9f\x98\x80\xfe\xff\x01\x7f",
};

} // namespace

TEST(TextCrossing, LineEditAndListKeepEveryByte)
{
    QLineEdit edit;
    QListWidget list;
    for (const std::string& bytes : kNames) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(ToSystem(FromSystem(bytes)), bytes);
        edit.setText(FromSystem(bytes));
        EXPECT_EQ(ToSystem(edit.text()), bytes);
        list.addItem(FromSystem(bytes));
        EXPECT_EQ(ToSystem(list.item(list.count() - 1)->text()), bytes);
    }
}

TEST(TextCrossing, TypedAndPastedTextIsTheSystemsOwn)
{
    QLineEdit edit;
    edit.setText(FromSystem("/pictures/caf\xe9"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    edit.end(false);
    // Typed as a keyboard does it (key events carrying their text), then
    // composed through an input method.
    for (const QChar c : QStringLiteral("\u00e9t")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00e9.bmp"));
    QApplication::sendEvent(&edit, &composed);
    const QString typed = QStringLiteral("\u00e9t\u00e9.bmp");
    const QByteArray own = typed.toLocal8Bit();
    EXPECT_EQ(ToSystem(edit.text()), "/pictures/caf\xe9" + own.toStdString());

    // Pasted at the front; the escaped byte behind it is untouched.
    QApplication::clipboard()->setText(QStringLiteral("\u20ac "));
    edit.home(false);
    edit.paste();
    EXPECT_EQ(ToSystem(edit.text()), QStringLiteral("\u20ac ").toLocal8Bit().toStdString() +
                                         "/pictures/caf\xe9" + own.toStdString());
    // And the whole text back to what it stands for.
    EXPECT_EQ(FromSystem(ToSystem(edit.text())), edit.text());
}
