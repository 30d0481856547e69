#include "tracker/window/tile_attribution.h"

#include <QUrl>

#include <map>

namespace tarvel::kestrow {

namespace {

const QUrl OSM_COPYRIGHT("https://www.openstreetmap.org/copyright");
const QUrl CARTO_ATTRIBUTIONS("https://carto.com/attributions");
const QUrl GOOGLE_TERMS("https://www.google.com/intl/en/help/terms_maps/");
const QUrl ESRI_ATTRIBUTIONS("https://www.esri.com/en-us/legal/terms/data-attributions");

const AttributionPart OSM_CONTRIBUTORS{"\u00a9 OpenStreetMap contributors", OSM_COPYRIGHT};

std::vector<AttributionPart> esri(const char* sources) {
    return {{"Tiles \u00a9 Esri", ESRI_ATTRIBUTIONS}, {QString(" \u2014 ") + sources, {}}};
}

}  // namespace

std::vector<AttributionPart> attribution_for(const std::string& map_name) {
    static const std::map<std::string, std::vector<AttributionPart>> lines = {
        {"OpenStreetMap", {OSM_CONTRIBUTORS}},
        {"OpenStreetMap DE",
         {OSM_CONTRIBUTORS,
          {", tiles ", {}},
          {"openstreetmap.de", QUrl("https://www.openstreetmap.de/")}}},
        {"OpenStreetMap FR",
         {{"\u00a9 OpenStreetMap France", QUrl("https://www.openstreetmap.fr/")},
          {" | ", {}},
          OSM_CONTRIBUTORS}},
        {"OpenTopoMap",
         {{"Map data: ", {}},
          OSM_CONTRIBUTORS,
          {", SRTM | Map style: ", {}},
          {"\u00a9 OpenTopoMap", QUrl("https://opentopomap.org/about")},
          {" (", {}},
          {"CC-BY-SA", QUrl("https://creativecommons.org/licenses/by-sa/3.0/")},
          {")", {}}}},
        {"Google Normal", {{"Map data \u00a9 Google", GOOGLE_TERMS}}},
        {"Google Satellite", {{"Imagery \u00a9 Google", GOOGLE_TERMS}}},
        {"Google Terrain", {{"Map data \u00a9 Google", GOOGLE_TERMS}}},
        {"Google Hybrid", {{"Imagery and map data \u00a9 Google", GOOGLE_TERMS}}},
        {"Carto Dark Matter", {OSM_CONTRIBUTORS, {" ", {}}, {"\u00a9 CARTO", CARTO_ATTRIBUTIONS}}},
        {"Carto Positron", {OSM_CONTRIBUTORS, {" ", {}}, {"\u00a9 CARTO", CARTO_ATTRIBUTIONS}}},
        {"ESRI World Imagery",
         esri("Source: Esri, i-cubed, USDA, USGS, AEX, GeoEye, Getmapping, Aerogrid, IGN, IGP, "
              "UPR-EGP, and the GIS User Community")},
        {"ESRI World Street Map",
         esri("Source: Esri, DeLorme, NAVTEQ, USGS, Intermap, iPC, NRCAN, Esri Japan, METI, Esri "
              "China (Hong Kong), Esri (Thailand), TomTom, 2012")},
        {"ESRI World Topo Map",
         esri("Esri, DeLorme, NAVTEQ, TomTom, Intermap, iPC, USGS, FAO, NPS, NRCAN, GeoBase, "
              "Kadaster NL, Ordnance Survey, Esri Japan, METI, Esri China (Hong Kong), and the GIS "
              "User Community")},
        {"Offline (built-in)",
         {{"Made with Natural Earth", QUrl("https://www.naturalearthdata.com/")}}},
    };
    const auto it = lines.find(map_name);
    return it == lines.end() ? std::vector<AttributionPart>{} : it->second;
}

}  // namespace tarvel::kestrow
