// The font names that documents and the settings use (Mac family and PostScript names) mapped to
// the faces installed here. Documents keep their own name; the installed face only renders it.
#pragma once

#include <QString>
#include <QStringList>

namespace richtext {

class FontNameMap {
  public:
    // The installed family that best stands for a document's font name; the name itself when
    // it is installed or nothing closer is known.
    static QString installedFace(const QString& documentName);

    // What a character format's font families should hold: the document's name first (the
    // writer keeps it), then the installed face when it differs (Qt renders that one).
    static QStringList fontFamilies(const QString& documentName);

    // The families a character format renders a document's font name with: the name when it
    // is installed, else the installed face it maps to; the name itself, for the font system to
    // match, while the process has met few such names; past those, the installed face its
    // words suggest (a Mincho or Gothic face), or none, where the document's default font
    // renders it. The format keeps the name apart when they do not hold it (setFontName).
    static QStringList renderingFamilies(const QString& documentName);

    // How many distinct names that are neither installed nor mapped the process lets the font
    // system match. Its matching knows aliases (metric-compatible substitutes) that keep a
    // document's line breaks, but each such name costs a fontconfig query, up to 2 ms, the
    // first time a text in it is laid out for a screen or a page, and a paragraph in thousands
    // of fonts cannot be laid out in parts. 256 names cost half a second at most, once, and are
    // more than a document made by hand names.
    static constexpr qsizetype kMatchedNames = 256;

    // The document's own name from a format's families (its first entry).
    static QString documentName(const QStringList& families);
};

} // namespace richtext
