// Legacy form fields: w:ffData of a field's begin character fills the one CFFieldData, which the
// field record of the field takes once its instruction is parsed. Nothing here makes text or
// marks.
#include "import/cf_import.h"

#include "frame/text_utils.h"
#include "import/text/value_readers.h"

// Turns the child elements of form-field data into settings, each call handling just the current
// element and writing straight into the shared fields_.formData. The first handler takes the
// properties that do not depend on the kind of field; on a check box, text input or drop-down
// element it pushes the handler for that element's own children. None of the handlers resets the
// shared data, so a plain member whose element is absent keeps the value it had before. Elements
// outside the main WordprocessingML namespace are passed over.
void CFImport::OnFfDataChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    CFFieldData& data = fields_.formData;
    const ElementId element = CurrentElement();
    switch (element) {
    case ElementId::name:
        if (FindAttribute(AttributeId::val))
            data.name.assign(AttributeValue());
        break;
    case ElementId::enabled:
        data.SetEnabled(ReadOnOffVal());
        break;
    case ElementId::calcOnExit:
        data.SetCalcOnExit(ReadOnOffVal());
        break;
    case ElementId::entryMacro:
        if (FindAttribute(AttributeId::val))
            data.SetEntryMacro(AttributeValue());
        break;
    case ElementId::exitMacro:
        if (FindAttribute(AttributeId::val))
            data.SetExitMacro(AttributeValue());
        break;
    case ElementId::helpText:
    case ElementId::statusText: {
        HelpTextType type = HelpTextType::text;
        std::u16string_view value;
        // Attributes may come in either order, so both are gathered before anything is stored.
        // Without a type attribute the value counts as literal text.
        while (NextAttribute()) {
            if (Attribute() == AttributeId::type)
                type = ReadKeyword<HelpTextType>(AttributeValue());
            else if (Attribute() == AttributeId::val)
                value = AttributeValue();
        }
        // An empty value or an unknown type stores nothing, neither the text nor its kind, so the
        // two cannot get out of step.
        if (value.empty() || type == kNoId<HelpTextType>)
            break;
        const bool isText = type == HelpTextType::text;
        if (element == ElementId::helpText) {
            data.SetHelpTextIsText(isText);
            data.SetHelpText(value);
        } else {
            data.SetStatusTextIsText(isText);
            data.SetStatusText(value);
        }
        break;
    }
    case ElementId::checkBox:
        PushChildHandler(&CFImport::OnCheckBoxChild);
        break;
    case ElementId::textInput:
        PushChildHandler(&CFImport::OnTextInputChild);
        break;
    case ElementId::ddList:
        PushChildHandler(&CFImport::OnDdListChild);
        break;
    default:
        break;
    }
}

void CFImport::OnCheckBoxChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    CFFieldData& data = fields_.formData;
    switch (CurrentElement()) {
    case ElementId::size:
        // An explicit size ends the automatic one, whichever came first in the document.
        if (FindAttribute(AttributeId::val)) {
            data.size = static_cast<std::uint32_t>(WStrToInt(AttributeValue(), false));
            data.SetSizeAuto(false);
        }
        break;
    case ElementId::sizeAuto:
        data.SetSizeAuto(ReadOnOffVal());
        break;
    case ElementId::checked:
        // The drop-down handler writes its number to this same member; for a check box it holds
        // just 1 or 0.
        data.result = ReadOnOffVal() ? 1 : 0;
        break;
    case ElementId::default_:
        data.defaultValue = ReadOnOffVal() ? 1 : 0;
        break;
    default:
        break;
    }
}

void CFImport::OnTextInputChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    CFFieldData& data = fields_.formData;
    switch (CurrentElement()) {
    case ElementId::type:
        if (FindAttribute(AttributeId::val))
            data.SetTextInputType(AttributeValue());
        break;
    case ElementId::default_:
        // A text default has its own string member; defaultValue serves the check box and the
        // drop-down.
        if (FindAttribute(AttributeId::val))
            data.defaultText.assign(AttributeValue());
        break;
    case ElementId::maxLength:
        if (ReadIntVal())
            data.maxLength = static_cast<std::uint32_t>(LastIntValue());
        break;
    case ElementId::format:
        if (FindAttribute(AttributeId::val))
            data.SetFormat(AttributeValue());
        break;
    default:
        break;
    }
}

void CFImport::OnDdListChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    CFFieldData& data = fields_.formData;
    switch (CurrentElement()) {
    case ElementId::listEntry:
        // Entries keep document order and duplicates. One without a val adds nothing, so later
        // ones move up: of three entries with the second lacking val, the third lands at position
        // 1.
        if (FindAttribute(AttributeId::val))
            data.listEntries.emplace_back(AttributeValue());
        break;
    case ElementId::default_:
        // The number is stored as read, without looking at listEntries, so it may precede the
        // entries.
        if (ReadIntVal())
            data.defaultValue = static_cast<std::uint32_t>(LastIntValue());
        break;
    case ElementId::result:
        if (ReadIntVal())
            data.result = static_cast<std::uint32_t>(LastIntValue());
        break;
    default:
        break;
    }
}
