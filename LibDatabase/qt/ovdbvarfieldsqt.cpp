// Form fields of an object's variables, and edited texts written back in each variable's stored
// form.
#include "LibDatabase/qt/ovdbmanagerqt.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/widgets/ovformqt.h"

namespace Omvari {

namespace {

std::vector<std::string> splitChoices(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

// The variable's format when the number shown in it reads back as the
// number; otherwise as many decimals as that takes.
std::string readBackFormat(const OVVariable& var, double number)
{
    const std::string& format = var.getConstraintParam();
    double shown = 0;
    if (var.readNumber(OVLocale::instance().formatNumber(number, format), shown) && shown == number)
        return format;
    return "%." + std::to_string(decimalsToReadBack(number)) + "f";
}

int setTypedField(
    OVDatabase* database, const OVVariable& var, bool isNew, bool plainText, OVFormItemQt* field)
{
    const std::string& tag = var.getTag();
    const std::string& value = var.getValue();
    const std::string& param = var.getConstraintParam();
    switch (var.getConstraint()) {
    case OVVarSpec::TypeBool:
        field->setBool(tag, textToBool(value, false));
        break;
    case OVVarSpec::TypeChoice:
        field->setChoice(tag, value, splitChoices(param));
        break;
    case OVVarSpec::TypeDate:
        field->setDate(tag, var.shownValueText(value));
        break;
    case OVVarSpec::TypeFloat: {
        // Read as the variable holds it: a stored number in the C form, a
        // field's text in the locale's, so that the form shows the value held.
        double number = 0;
        if (!var.isSysValue() || !var.readNumber(value, number))
            number = textToDouble(value, 0);
        field->setReal(tag, number, readBackFormat(var, number));
        break;
    }
    case OVVarSpec::TypeInt:
        field->setInt(tag, textToInt(value, 0), param);
        break;
    case OVVarSpec::TypeNone:
        if (isNew && !plainText) {
            std::vector<std::string> values;
            OV_CHECK(database->getVariableValues(tag, values));
            field->setTextWithChoices(tag, value, values);
        } else {
            field->setText(tag, value);
        }
        break;
    case OVVarSpec::TypePath:
        field->setFile(tag, value, true, std::string(), std::string());
        break;
    case OVVarSpec::TypeReference:
        if (isNew) {
            std::vector<std::string> values;
            OV_CHECK(database->getReferenceValues(param, values));
            field->setChoice(tag, value, values);
        } else {
            // A copy: setChoice takes the list by reference and replaces it.
            const std::vector<std::string> own = field->choices();
            field->setChoice(tag, value, own);
        }
        break;
    case OVVarSpec::TypeDuration:
        field->setDuration(tag, OVDuration::fromText(value));
        break;
    default:
        break;
    }
    return OVErrC_ok;
}

// The text in the form the variable keeps; empty texts stay as entered.
std::string storedForm(const OVVariable& var, const std::string& text)
{
    if (var.isSysValue() || text.empty())
        return text;
    double number = 0;
    // Dates are put in their stored form by the object itself.
    switch (var.getConstraint()) {
    case OVVarSpec::TypeFloat:
    case OVVarSpec::TypeInt:
        // The text passed the variable's check, so it reads as a number.
        return var.readNumber(text, number) ? var.formatNumber(number) : text;
    case OVVarSpec::TypeDuration: {
        OVDuration length;
        return OVDuration::readTyped(text, length) ? length.toText(false) : text;
    }
    default:
        return text;
    }
}

} // namespace

int addObjectVarField(OVDatabase* database, OVDBObject* object, unsigned options,
    const std::string& tag, const std::string& toolTip, OVFormQt* form)
{
    const OVVariable* var = object->findVariable(tag, options & VarFieldFromParents);
    if (!var || (var->isPrivate() && !(options & VarFieldPrivate)))
        return OVErrC_ok;
    OVFormItemQt* field = form->findItem(tag);
    const bool isNew = !field;
    if (isNew) {
        field = new OVFormItemQt;
        field->setSignalFinalEdit(true);
        form->addItem(field);
    }
    if (var->isDerived() || object->isFieldReadOnly(tag) || (options & VarFieldReadOnly))
        field->setReadOnlyText(tag, var->shownValueText(var->getValue()));
    else
        OV_CHECK(setTypedField(database, *var, isNew, options & VarFieldNoChoices, field));
    if (!toolTip.empty())
        field->setToolTip(toolTip);
    return OVErrC_ok;
}

int addObjectVarFields(OVDatabase* database, OVDBObject* object, unsigned options, OVFormQt* form)
{
    const bool includeParents = options & VarFieldFromParents;
    const int count = object->getVariableCount(includeParents);
    for (int i = 0; i < count; ++i) {
        const OVVariable* var = object->getVariable(i, includeParents);
        if (!var || (var->isSysValue() && !(options & VarFieldSystemValues))
            || (var->isPrivate() && !(options & VarFieldPrivate)))
            continue;
        OV_CHECK(addObjectVarField(database, object,
            options & (VarFieldFromParents | VarFieldPrivate), var->getTag(), std::string(), form));
    }
    return OVErrC_ok;
}

int setObjectVarText(const std::string& tag, const std::string& text, OVDBObject* object,
    bool includeParents, std::string& errorText)
{
    errorText.clear();
    if (!object->checkFieldText(tag, text, errorText))
        return OVErrC_InvalidValue;
    const OVVariable* var = object->findVariable(tag, includeParents);
    if (var)
        OV_CHECK(object->setVariable(tag, storedForm(*var, text), includeParents));
    OV_CHECK(object->updateVariables());
    if (!object->validateVariables(errorText))
        return OVErrC_InvalidValue;
    return OVErrC_ok;
}

} // namespace Omvari
