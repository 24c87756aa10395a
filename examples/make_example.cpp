// Writes the small sample collection of the README and the screenshot:
//   make_example <path>
#include <cstdio>

#include "data/collection_file.h"
#include "data/cp1252.h"

// Exits with 2 on a wrong call, 1 when writing throws, and 0 once the file is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: make_example <Datei.tsl>\n");
        return 2;
    }
    // The literals are UTF-8 while the store takes Windows-1252, where the "ü" of "Brücke" is one
    // byte instead of two. The plain digits and empty strings need no conversion, being the same
    // in both.
    const auto cp = [](const char* utf8) { return Utf8ToCp1252(utf8); };
    TDatBas store;
    store.FilmAdd(TFilm{cp("Alien"), "2", cp("DivX 5.x"), cp("Science Fiction"), cp("Director's Cut")});
    store.FilmAdd(TFilm{cp("Die Brücke"), "1", cp("DVD"), cp("Kriegsfilm"), cp("s/w")});
    store.FilmAdd(TFilm{cp("Casablanca"), "1", cp("VCD"), cp("Drama"), ""});
    store.FilmAdd(TFilm{cp("Amélie"), "2", cp("SVCD"), cp("Komödie"), cp("französisch")});
    store.SpielAdd(TSpiel{cp("Doom"), "1", cp("3D-Shooter"), cp("Klassiker")});
    store.SpielAdd(TSpiel{cp("Monkey Island"), "2", cp("Adventure"), ""});
    store.SpielAdd(TSpiel{cp("Fußball Manager"), "1", cp("Sport"), cp("Saison 2004")});
    CollectionLines lines;
    // Repeats the title, number and format of the first film as plain text, so a change to that
    // film has to be made here too.
    lines.verleih = {cp("Jörg - Alien  ( 2 * DivX 5.x )")};
    lines.filmWunsch = {cp("Heat"), cp("Das Boot")};
    lines.spielWunsch = {cp("Myst")};
    try {
        WriteCollectionFile(argv[1], store, lines);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
