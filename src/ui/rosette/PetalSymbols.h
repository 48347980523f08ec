#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

// The catalogue of symbols offered for a petal's icon: 103 symbols in five titled sections, each with
// a few French keywords (lower case, without accents) so that the icon picker can find it by typing.
// Fixed in the program; emoji icons are not part of it.
namespace PetalSymbols {

struct Symbol
{
    QString name;     // the symbol's name, also its identity in lists
    QString keywords; // lower-case French words without accents, separated by single spaces

    friend bool operator==(const Symbol&, const Symbol&) = default;
};

struct Section
{
    QString title; // localized when the catalogue is built; also its identity in lists
    QList<Symbol> symbols;

    friend bool operator==(const Section&, const Section&) = default;
};

// The five sections in catalogue order, built once on first use.
const QList<Section>& sections();
// Every symbol of every section, sections one after the other.
const QList<Symbol>& all();

// The symbols answering every word of the query (folded, split at spaces), in catalogue order; all of
// them when the query has no word. No ranking, no limit.
QList<Symbol> search(const QString& query);
// Whether every query word, folded (text::folded), is a prefix of a word of the symbol's keywords or of its
// name read with its dots as spaces.
bool matches(const Symbol& symbol, const QStringList& words);
// Whether the name may stand as a petal's symbol: a catalogue symbol, or the default symbol of one of
// the built-in actions.
bool isKnown(const QString& name);

} // namespace PetalSymbols

// Combines the name, then the keywords.
size_t qHash(const PetalSymbols::Symbol& symbol, size_t seed = 0);

} // namespace quorvane
