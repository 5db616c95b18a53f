#include "documents/FileTypes1.h"

namespace FileTypes1 {

namespace {

struct Types {
    rt::FileType rtf, rtfd, text, pdf, html, xml, json, any;
};

Types& types() {
    static Types instance;
    return instance;
}

rt::FileType make(std::string name, std::string extension, std::string macType,
                  std::string conformsTo, std::string uti) {
    rt::FileType type;
    type.name = std::move(name);
    type.extensions = std::move(extension);
    type.macType = std::move(macType);
    type.macCreator = "";
    type.mimeType = "";
    type.imported = true;
    type.conformsTo = std::move(conformsTo);
    type.uti = std::move(uti);
    return type;
}

} // namespace

void _Initialize() {
    Types& t = types();
    t.rtf = make("application/rtf", ".rtf", "Rtf", "public.rtf", "RTF");
    t.rtf.toFilter();
    t.rtfd = make("application/rtfd", ".rtfd", "Rtfd", "public.rtfd", "RTFD");
    t.rtfd.toFilter();
    t.text = make("text/plain", ".txt", "TEXT", "public.data, public.content", "public.text");
    t.text.toFilter();
    t.pdf = make("application/pdf", ".pdf", "PDF", "public.data, public.composite-content",
                 "com.adobe.pdf");
    t.pdf.toFilter();
    t.html = make("text/html", ".html", "TEXT", "public.data, public.content", "public.html");
    t.html.toFilter();
    t.xml = make("text/xml", ".xml", "Xml", "public.data, public.content", "public.xml");
    t.xml.toFilter();
    t.json = make("text/json", ".json", "Json", "", "public.Json");
    t.json.toFilter();
    t.any = make("Any", ".any", "????", "", "");
    t.any.toFilter();
}

const rt::FileType& Rtf() { return types().rtf; }
const rt::FileType& RTFD() { return types().rtfd; }
const rt::FileType& TEXT() { return types().text; }
const rt::FileType& PDF() { return types().pdf; }
const rt::FileType& HTML() { return types().html; }
const rt::FileType& XML() { return types().xml; }
const rt::FileType& JSON() { return types().json; }
const rt::FileType& Any() { return types().any; }

std::string All() {
    return "application/rtf;application/rtfd;text/plain;application/pdf;text/html;text/xml;"
           "text/json;Any";
}

} // namespace FileTypes1
