// The subcommands of the tarnwick tool: their options, filled in by the
// argument parser (cli.cpp), and the functions that carry them out. Each Run
// function returns the exit status, or throws ToolError (status 1) or
// UsageError (status 2).
#ifndef TARNWICK_TOOLS_COMMANDS_H_
#define TARNWICK_TOOLS_COMMANDS_H_

#include <string>
#include <vector>

namespace tarnwick_tool {

struct JsonCheckOptions {
  std::vector<std::string> files;
};
struct JsonFormatOptions {
  std::string file;
  bool compact = false;
};
int RunJsonCheck(const JsonCheckOptions& options);
int RunJsonFormat(const JsonFormatOptions& options);

// `geo ecef|lla|enu|gauss|ungauss`.
struct GeoOptions {
  std::string conversion;                // "ecef", "lla", "enu", "gauss", "ungauss"
  std::string ellipsoid = "WGS84";       // a name or "a,invf"
  std::vector<std::string> coordinates;  // empty: read standard input
  int precision = -1;                    // digits after the point; -1: per quantity
  // enu
  bool gltf = false;      // one column-major array for a glTF node
  bool fromEcef = false;  // the point is given as X Y Z
  // gauss and ungauss
  double centralMeridian = 0;
  bool hasCentralMeridian = false;
  int zone3 = 0;
  int zone6 = 0;
  double falseEasting = 500000;
  double falseNorthing = 0;
  double scale = 1;
  bool zonePrefix = false;  // gauss: the zone number before the easting
};
int RunGeo(const GeoOptions& options);

struct ModelImportOptions {
  std::string input;
  std::string outStem;
  bool allowOutsideFiles = false;
};
struct ModelInfoOptions {
  std::string stem;
};
struct ModelExportOptions {
  std::string stem;
  std::string output;
  int gltfVersion = 2;
};
int RunModelImport(const ModelImportOptions& options);
int RunModelInfo(const ModelInfoOptions& options);
int RunModelExport(const ModelExportOptions& options);

// `tiles build`: stored models placed on the Earth as a 3D Tiles tileset.
struct TilesBuildOptions {
  std::vector<std::string> stems;
  std::vector<double> lon, lat, height;  // one value for all models, or one per model
  std::vector<std::string> upAxis;       // "y" or "z", as lon; none: each model's own
  std::string ellipsoid = "WGS84";
  std::string output;
};
int RunTilesBuild(const TilesBuildOptions& options);
// How far from the ellipsoid's surface a model's root transform may carry its
// origin and still be a place on the Earth (metres): far more than any height
// or depth a model stands at, far less than the Earth's radius that a local
// model's transform would have to reach to be taken for a place.
const double kTilesNearSurface = 100e3;

// `tiles upgrade`: a legacy tileset as 3D Tiles 1.1 with glTF 2.0 content.
struct TilesUpgradeOptions {
  std::string input;   // IN/tileset.json
  std::string output;  // the folder to write
};
int RunTilesUpgrade(const TilesUpgradeOptions& options);

struct DemoOptions {
  std::string directory = "tarnwick-demo";
};
int RunDemo(const DemoOptions& options);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_COMMANDS_H_
