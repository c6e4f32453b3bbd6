// The command line: every subcommand with its options and help, parsed by
// CLI11. Parsing only fills the option structures and picks the action; the
// action runs after parsing, so that usage errors (status 2) and failed work
// (status 1) stay apart.
#include "cli.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>

#include "commands.h"
#include "common.h"
#include "tarnwick/core.h"

namespace tarnwick_tool {

namespace {

// Each leaf command follows one pattern, here and in the functions below: an options structure on
// the heap, CLI11 options bound to its fields by reference, and a callback that stores the run in
// `action`. The shared_ptr is needed because parsing happens after this function has returned; the
// callback and the stored action each hold a copy, so the fields keep their address until the work
// is done.
void AddJsonCommands(CLI::App& app, Action& action) {
  CLI::App* json = app.add_subcommand("json", "Read and write text in the library's JSON dialect");
  // Exactly one: `json` without check or format is a usage error.
  json->require_subcommand(1);

  auto check = std::make_shared<JsonCheckOptions>();
  CLI::App* c = json->add_subcommand("check", "Check that the library's reader accepts each FILE");
  c->add_option("FILE", check->files, "Files to check ('-' for standard input)")->required();
  // This runs inside app.parse, so it only records the work. `action` is captured by reference
  // because the variable belongs to ParseAndRun, which keeps it alive through the parse.
  c->callback([check, &action] { action = [check] { return RunJsonCheck(*check); }; });

  auto format = std::make_shared<JsonFormatOptions>();
  CLI::App* f =
      json->add_subcommand("format", "Read FILE and write it again with the library's writer");
  f->add_option("FILE", format->file, "File to read ('-' for standard input)")->required();
  f->add_flag("--compact", format->compact, "Compact form instead of one member per line");
  f->callback([format, &action] { action = [format] { return RunJsonFormat(*format); }; });
}

// Binds the options that gauss and ungauss share. `o` must already have its conversion set, and
// must outlive the parse, since CLI11 keeps references to its fields.
void AddProjectionOptions(CLI::App* sub, GeoOptions& o) {
  CLI::Option* lon0 = sub->add_option("--lon0", o.centralMeridian, "Central meridian in degrees");
  // The range starts at 1, so a zone3 or zone6 still at its initial 0 means that the option was
  // not given.
  CLI::Option* z3 =
      sub->add_option("--zone3", o.zone3, "3-degree zone number: central meridian 3*N")
          ->check(CLI::Range(1, 120));
  // The two kinds of zone number the same meridian differently: 117 degrees is --zone3 39 (3*39)
  // and --zone6 20 (6*20-3).
  CLI::Option* z6 =
      sub->add_option("--zone6", o.zone6, "6-degree zone number: central meridian 6*N-3")
          ->check(CLI::Range(1, 60));
  // excludes returns the option it was called on, so both exclusions on this line belong to lon0.
  // Together with the next line they cover each pair: at most one of the three options can choose
  // the meridian.
  lon0->excludes(z3)->excludes(z6);
  z3->excludes(z6);
  sub->add_option("--false-easting", o.falseEasting, "False easting in metres (default 500000)");
  sub->add_option("--false-northing", o.falseNorthing, "False northing in metres (default 0)");
  sub->add_option("--scale", o.scale, "Scale factor on the central meridian (default 1)");
  // Only gauss writes an easting; ungauss does not get the flag, so giving it there is a usage
  // error.
  if (o.conversion == "gauss") {
    sub->add_flag("--zone-prefix", o.zonePrefix,
                  "Write the zone number of --zone3/--zone6 before the easting: 39543006.815 is "
                  "543006.815 m in zone 39");
  }
}

void AddGeoCommands(CLI::App& app, Action& action) {
  CLI::App* geo = app.add_subcommand(
      "geo",
      "Convert coordinates with the library's geodesy. Coordinates come as arguments or, one point "
      "a line, from standard input (separated by blanks or by one comma; '#' comment lines and "
      "blank lines are passed through). LON and LAT may also be written in degrees, minutes and "
      "seconds with a sign or a hemisphere letter: 117d30'15\"E 39d54'27\"N, -39d54.45', "
      "N39:54:27, 117.5E (marks d or the degree sign, ' and \", or ':'; latitude first when both "
      "carry letters). A bad line is reported on standard error with its number and gives a '*' "
      "line in its place on standard output (four for the enu matrix), so that the output stays "
      "aligned with the input; the exit status is then 1");
  geo->require_subcommand(1);
  struct Kind {
    const char* name;
    const char* help;
    const char* coordinates;
  };
  // The name of a row is used twice: as the subcommand's name and as GeoOptions::conversion, which
  // carries the choice to RunGeo.
  static const Kind kKinds[] = {
      {"ecef", "Geodetic LON LAT [H] (degrees, metres) to geocentric X Y Z (metres)",
       "LON LAT [H]"},
      {"lla", "Geocentric X Y Z (metres) to geodetic LON LAT H (degrees, metres)", "X Y Z"},
      {"enu", "The east-north-up to geocentric 4x4 matrix at LON LAT [H], row by row",
       "LON LAT [H]"},
      {"gauss",
       "Geodetic LON LAT [H] to Gauss-Krueger easting X and northing Y (metres); LON is taken "
       "within 180 degrees of the central meridian (-178 next to 177 is 182)",
       "LON LAT [H]"},
      {"ungauss",
       "Gauss-Krueger easting X and northing Y [H] (metres) to LON LAT [H]; with --zone3 or "
       "--zone6 an easting may carry the zone number in front (39543006.815 in zone 39), which "
       "must be that zone's; LON comes out within [-180, 180]",
       "X Y [H]"},
  };
  for (const Kind& kind : kKinds) {
    // A fresh structure in each round. With a shared one, every subcommand would end up with the
    // conversion of the last row.
    auto options = std::make_shared<GeoOptions>();
    options->conversion = kind.name;
    CLI::App* sub = geo->add_subcommand(kind.name, kind.help);
    sub->add_option("COORDINATE", options->coordinates,
                    std::string("One point: ") + kind.coordinates + " (none: read standard input)");
    sub->add_option(
        "-e,--ellipsoid", options->ellipsoid,
        "WGS84 (default), CGCS2000, XiAn80, Beijing54, or a,invf (metres, inverse flattening)");
    // The initial -1 lies outside the accepted range, so it can only mean that no precision was
    // asked for.
    sub->add_option("-p,--precision", options->precision, "Digits after the decimal point")
        ->check(CLI::Range(0, 17));
    // A std::string, because == between kind.name and a literal would compare addresses.
    std::string name = kind.name;
    if (name == "enu") {
      sub->add_flag("--gltf", options->gltf,
                    "Print the 16 values column-major, as a glTF node's \"matrix\"");
      sub->add_flag("--ecef", options->fromEcef, "The point is given as geocentric X Y Z");
    }
    bool projected = name == "gauss" || name == "ungauss";
    if (projected) AddProjectionOptions(sub, *options);
    sub->callback([options, sub, projected, &action] {
      // count throws for an option the subcommand does not have, so `projected` has to be tested
      // first: ecef, lla and enu have no --lon0. The flag is needed because centralMeridian is 0
      // both initially and after `--lon0 0`.
      options->hasCentralMeridian = projected && sub->count("--lon0") > 0;
      action = [options] { return RunGeo(*options); };
    });
  }
}

void AddModelCommands(CLI::App& app, Action& action) {
  CLI::App* model = app.add_subcommand(
      "model", "Import, inspect and export geometry models (STEM.json with STEM.bin)");
  model->require_subcommand(1);

  auto import = std::make_shared<ModelImportOptions>();
  CLI::App* i = model->add_subcommand(
      "import",
      "Read a glTF 1.0 or 2.0 asset (.gltf, .glb) or 3D Tiles content (.b3dm, .i3dm, .cmpt) "
      "and write the library's stored form STEM.json and STEM.bin, with the tiles' tables "
      "beside it (STEM.tables.json)");
  i->add_option("IN", import->input, "The asset to read")->required();
  i->add_option("-o,--output", import->outStem, "Output stem: writes STEM.json and STEM.bin")
      ->required();
  i->add_flag("--allow-outside-files", import->allowOutsideFiles,
              "Read files the asset names outside its own folder (absolute paths, '..', links)");
  i->callback([import, &action] { action = [import] { return RunModelImport(*import); }; });

  auto info = std::make_shared<ModelInfoOptions>();
  CLI::App* n = model->add_subcommand(
      "info",
      "Show what STEM.json and STEM.bin hold and check the references between the parts; "
      "exit status 1 when there are problems");
  n->add_option("STEM", info->stem, "The model's stem")->required();
  n->callback([info, &action] { action = [info] { return RunModelInfo(*info); }; });

  auto exp = std::make_shared<ModelExportOptions>();
  CLI::App* e = model->add_subcommand(
      "export",
      "Write STEM as a standard glTF asset (2.0 unless --gltf-version 1): binary (.glb) or "
      "one .gltf with the buffer embedded");
  e->add_option("STEM", exp->stem, "The model's stem")->required();
  e->add_option("-o,--output", exp->output, "OUT.glb or OUT.gltf")->required();
  // Without the option gltfVersion keeps its initial 2. Any number but 1 or 2 fails in the parse,
  // before RunModelExport is called.
  e->add_option("--gltf-version", exp->gltfVersion, "2 (default) or 1")
      ->check(CLI::IsMember({1, 2}));
  e->callback([exp, &action] { action = [exp] { return RunModelExport(*exp); }; });
}

void AddTilesCommands(CLI::App& app, Action& action) {
  CLI::App* tiles =
      app.add_subcommand("tiles", "Write 3D Tiles 1.1 tilesets with glTF 2.0 content");
  tiles->require_subcommand(1);

  auto build = std::make_shared<TilesBuildOptions>();
  // The distance in the help text is computed from kTilesNearSurface, 100e3 / 1000 = 100 km, so
  // that text and constant cannot drift apart.
  CLI::App* b = tiles->add_subcommand(
      "build",
      "Place stored models (STEM.json with STEM.bin) on the Earth as a tileset: OUT/tileset.json "
      "and "
      "one .glb per model. A model whose one root node carries its origin to within " +
          std::to_string(static_cast<int>(kTilesNearSurface / 1000)) +
          " km of the "
          "ellipsoid's surface (an east-north-up matrix as the library writes, an imported tile's "
          "RTC_CENTER) stands there; --lon and --lat move it to the place given instead, upright, "
          "with a notice. Other models need --lon and --lat");
  b->add_option("STEM", build->stems, "The models' stems")->required();
  CLI::Option* lon = b->add_option("--lon", build->lon,
                                   "Longitude in degrees: one for all models or one per model");
  CLI::Option* lat = b->add_option("--lat", build->lat,
                                   "Latitude in degrees: one for all models or one per model");
  // Needing lon is enough to demand a full position, as lon in turn needs lat: a height without a
  // place is refused during the parse.
  b->add_option("--height", build->height, "Height above the ellipsoid in metres (default 0)")
      ->needs(lon);
  b->add_option(
       "--up-axis", build->upAxis,
       "z: east-north-up metres, as the library's own models; y: glTF's frame, as models "
       "imported from .gltf or .glb files. One for all models or one per model; default: y for "
       "a model imported from a tile (STEM.tables.json beside it) or from a glTF with "
       "CESIUM_RTC (its root node named so), z for any other")
      ->check(CLI::IsMember({"y", "z"}));
  b->add_option(
       "-e,--ellipsoid", build->ellipsoid,
       "WGS84 (default), CGCS2000, XiAn80, Beijing54, or a,invf (metres, inverse flattening)")
      ->needs(lon);
  // needs works in one direction only, so both lines are required: one refuses --lon without
  // --lat, the other --lat without --lon.
  lon->needs(lat);
  lat->needs(lon);
  b->add_option("-o,--output", build->output, "The folder to write")->required();
  b->callback([build, &action] { action = [build] { return RunTilesBuild(*build); }; });

  auto upgrade = std::make_shared<TilesUpgradeOptions>();
  CLI::App* u =
      tiles->add_subcommand("upgrade",
                            "Write a tileset of 3D Tiles 0.0 or 1.0 (b3dm, i3dm, cmpt content) as "
                            "3D Tiles 1.1 with glTF 2.0 "
                            "content, keeping its tile tree; external tilesets are followed");
  // Both paths are positional, so their order counts: the first fills input, the second output.
  u->add_option("IN", upgrade->input, "The tileset.json to read")->required();
  u->add_option("OUT", upgrade->output, "The folder to write")->required();
  u->callback([upgrade, &action] { action = [upgrade] { return RunTilesUpgrade(*upgrade); }; });
}

void AddDemoCommand(CLI::App& app, Action& action) {
  auto demo = std::make_shared<DemoOptions>();
  CLI::App* d = app.add_subcommand(
      "demo",
      "Build a small terrain model placed on WGS84, store it through a package file, read it "
      "back, check it saves the same again, export it as a binary glTF 2.0 file, and write it as a "
      "3D Tiles tileset (DIR/tileset/)");
  // DIR is not required; when it is absent the structure keeps its initial directory.
  d->add_option("DIR", demo->directory, "Where the files go (default: tarnwick-demo)");
  d->callback([demo, &action] { action = [demo] { return RunDemo(*demo); }; });
}

}  // namespace

int ParseAndRun(int argc, char** argv) {
  int codePage = 65001;
  CLI::App app(
      "Look inside, convert and check Tarnwick data: JSON text, geometry models, "
      "coordinates",
      "tarnwick");
  app.set_version_flag("--version", "tarnwick " TARNWICK_TOOL_VERSION);
  app.require_subcommand(1);
  // Lets a subcommand hand options it does not know up to its parent, so that `tarnwick geo lla
  // --code-page 936` works as well as the option placed in front. Subcommands inherit this setting
  // when they are created, so it has to come before the Add calls.
  app.fallthrough();
  app.add_option("--code-page", codePage,
                 "ANSI code page of the library's text: 65001 (UTF-8, default) or 936 (GBK)")
      ->check(CLI::IsMember({65001, 936}));

  // Empty until a leaf callback fills it. As each level requires a subcommand, a parse that
  // returns without throwing has set it.
  Action action;
  AddDemoCommand(app, action);
  AddJsonCommands(app, action);
  AddModelCommands(app, action);
  AddGeoCommands(app, action);
  AddTilesCommands(app, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Requests for help or the version also arrive as a ParseError, with exit code 0. CLI11's
    // various non-zero codes are folded into kExitUsage.
    int status = app.exit(e);  // prints help, the version or the error
    return status == 0 ? kExitOk : kExitUsage;
  }
  // Every string the library makes from here on is in this page.
  TarnwickLib::SetAnsiCodePage(codePage);
  // Kept outside the try block, so that errors of the work itself go through RunGuarded and not
  // through CLI11's reporting.
  return RunGuarded(action);
}

}  // namespace tarnwick_tool
