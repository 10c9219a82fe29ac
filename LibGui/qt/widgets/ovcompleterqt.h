// OVCompleterQt: the completion choices of a text field.
#pragma once

#include <QCompleter>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

// Offers, while the user types, every choice that contains the typed text
// in any case.  A copy has no model of its own: it serves its choices only
// through matchingChoices and count.
class OVCompleterQt : public QCompleter
{
public:
    explicit OVCompleterQt(QObject* parent = nullptr);
    OVCompleterQt(const OVCompleterQt& other);
    OVCompleterQt& operator=(const OVCompleterQt& other);
    ~OVCompleterQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void setChoices(const std::vector<std::string>& choices);
    const std::vector<std::string>& choices() const;
    // No choices, the matching settings again, showAll off.
    void reset();
    int count() const;
    // Whether the completion chooser lists every choice whatever was typed.
    bool showAll() const;
    // The choices that contain text, ASCII letters in any case, other bytes
    // exactly; all of them for an empty text.
    std::vector<std::string> matchingChoices(const std::string& text) const;
    // The string-list model takes the choices; another model is left alone.
    void updateModel();

protected:
    // A press outside the open list closes it and goes on to the widget under the pointer,
    // so that a click meant for another field lands there.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyMatching();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
