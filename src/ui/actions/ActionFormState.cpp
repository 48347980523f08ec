/*
 * Turns the form's fields into a filter, a name, a sentence and the finished action. `seeded`
 * fills the fields at the start; after that each result is computed anew from them on every call,
 * so nothing derived has to be kept in step. The filter feeds the suggested name and the sentence,
 * and the name in turn decides whether saving is possible. `destinationIsMissing` and `saved` also
 * read the disk, so their answers can change while the fields stay the same.
 */
#include "ui/actions/ActionFormState.h"

#include "ui/foundation/Wording.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

bool isFolder(const Path& path)
{
    // A link to a folder counts as one, as it does for the run.
    return QFileInfo(path).isDir();
}

} // namespace

ActionFormState ActionFormState::seeded(const std::optional<CustomAction>& original,
                                        const std::optional<PetalIcon>& icon,
                                        const std::optional<ActionDraft>& draft)
{
    ActionFormState state;
    state.original = original;
    FileFilter seed;
    std::optional<QString> name;
    if (original) {
        seed = original->filter;
        name = original->name;
        state.destination = original->destination;
    } else if (draft) {
        seed = draft->filter;
        name = draft->name;
        state.destination = draft->destination;
    }
    // An empty name is left unset: stored as typed text it would win in name() and hide the
    // suggestion.
    if (name && !name->isEmpty())
        state.typedName = name;
    if (seed.categories.size() == 1)
        state.category = *seed.categories.begin();
    state.nameContains = seed.nameContains;
    state.origin = seed.origin;
    if (seed.olderThanDays)
        state.days = QString::number(*seed.olderThanDays);
    // The shortest form writes just the digits needed to read the same number back, so 0.1 gains
    // no tail of decimals.
    if (seed.largerThanMegabytes)
        state.megabytes =
            Wording::locale().toString(*seed.largerThanMegabytes, 'f', QLocale::FloatingPointShortest);
    state.icon = icon ? icon : (draft ? draft->icon : std::nullopt);
    state.showsMoreCriteria =
        seed.olderThanDays || seed.largerThanMegabytes || !Wording::trimmedSpaces(seed.origin).isEmpty();
    return state;
}

FileFilter ActionFormState::filter() const
{
    FileFilter result;
    if (category)
        result.categories.insert(*category);
    result.nameContains = nameContains;
    result.origin = origin;
    // Rounding up means 2.5 becomes 3 and 0.2 becomes 1, so a positive age never turns into zero
    // days.
    if (const auto age = parsePositiveNumber(days)) {
        const double whole = std::ceil(*age);
        // 2^63 and beyond do not fit: such an age is held at the largest one.
        constexpr double limit = 9223372036854775808.0;
        // The comparison comes before the cast, since converting a double outside the range of
        // qint64 is undefined behaviour.
        result.olderThanDays = whole >= limit ? std::numeric_limits<qint64>::max() : qint64(whole);
    }
    result.largerThanMegabytes = parsePositiveNumber(megabytes);
    return result;
}

QString ActionFormState::name() const
{
    if (typedName)
        return *typedName;
    return Wording::suggestedActionName(filter(), destination);
}

bool ActionFormState::canSave() const
{
    // Tests the name as shown, so a suggestion is enough to save without typing.
    return destination && !Wording::trimmedSpaces(name()).isEmpty();
}

bool ActionFormState::isBlank() const
{
    return filter().isEmpty() && !destination;
}

QString ActionFormState::summary() const
{
    if (isBlank())
        return QCoreApplication::translate(
            "ActionForm",
            "Choisis quels fichiers et où les ranger : cette phrase dira ce que fera le pétale.");
    return Wording::actionSentence(filter(), destination);
}

QString ActionFormState::destinationText() const
{
    return destination ? Wording::pathLabel(*destination) : QString();
}

bool ActionFormState::destinationIsMissing() const
{
    return destination && !isFolder(*destination);
}

std::optional<CustomAction> ActionFormState::saved(const QUuid& freshId) const
{
    if (!destination)
        return std::nullopt;
    // Only the destination was checked above: a blank name would pass through, so canSave() has to
    // be asked first.
    return CustomAction{original ? original->id : freshId, Wording::trimmedSpaces(name()), filter(),
                        *destination, !isFolder(*destination)};
}

} // namespace quorvane
