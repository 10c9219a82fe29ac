// OVHeldFieldQt: what a line edit was filled with, given back while the user leaves its text.
#pragma once

#include <QLineEdit>
#include <QString>

namespace Omvari {

// A field filled with a value whose shown text may not carry all of it (more decimals than
// shown, a two-digit year, a zone left unnamed): while the field still shows the text it was
// filled with, reading it gives back the value, not what the text would read as.  A field the
// user did not change so writes nothing new.
template <typename Value> class OVHeldFieldQt
{
public:
    // Shows text, the shown form of value, in field and holds value; with holds false (a value
    // that stands for none) the text is read as typed.
    void show(QLineEdit* field, const Value& value, const QString& text, bool holds = true)
    {
        m_value = value;
        m_shown = text;
        m_holds = holds;
        field->setText(text);
    }
    // True, with the held value in out, while field shows the text it was filled with.
    bool held(const QLineEdit* field, Value& out) const
    {
        if (!m_holds || field->text() != m_shown)
            return false;
        out = m_value;
        return true;
    }
    // The value the field was filled with, whether or not it still shows its text.
    const Value& value() const { return m_value; }

private:
    Value m_value {}; // what the field was filled with
    QString m_shown; // the text shown for it
    bool m_holds = false; // m_value is given back while m_shown shows
};

} // namespace Omvari
