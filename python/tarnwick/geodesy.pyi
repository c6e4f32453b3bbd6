"""Geodesy on NumPy arrays. Longitudes and latitudes in degrees (east and
north positive), heights and lengths in metres. Inputs broadcast as NumPy
broadcasts; outputs are float64 arrays of the broadcast shape (NumPy scalars
for scalar inputs). A point without a result gives NaN in every output."""
from typing import Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

_Values = Union[float, np.floating, np.ndarray]

class Ellipsoid:
    """A reference ellipsoid: semi-major axis a (m), inverse flattening invf."""

    def __init__(self, a: float, invf: float) -> None:
        """a > 0 in metres, invf > 1 (inf: a sphere); ValueError otherwise."""
    @property
    def a(self) -> float:
        """Semi-major axis (m)."""
    @property
    def b(self) -> float:
        """Semi-minor axis (m)."""
    @property
    def invf(self) -> float:
        """Inverse flattening."""
    @property
    def e(self) -> float:
        """First eccentricity."""
    @property
    def e_prime(self) -> float:
        """Second eccentricity."""
    @property
    def n(self) -> float:
        """Third flattening."""
    @property
    def name(self) -> Optional[str]:
        """'WGS84', 'CGCS2000', 'XiAn80', 'Beijing54' or None."""

Beijing54: Ellipsoid
XiAn80: Ellipsoid
WGS84: Ellipsoid
CGCS2000: Ellipsoid

def to_ecef(
    lon: npt.ArrayLike, lat: npt.ArrayLike, h: npt.ArrayLike = 0.0, ellipsoid: Ellipsoid = ...
) -> Tuple[_Values, _Values, _Values]:
    """Geodetic lon, lat (degrees), h (m) to geocentric X, Y, Z (m); within
    3e-8 m. NaN for a latitude beyond +-90 degrees."""

def from_ecef(
    x: npt.ArrayLike, y: npt.ArrayLike, z: npt.ArrayLike, ellipsoid: Ellipsoid = ...
) -> Tuple[_Values, _Values, _Values]:
    """Geocentric X, Y, Z (m) to lon, lat (degrees) and h (m); within 4e-12
    degrees and 3.2 micrometres down to 4350 km below the surface. NaN at
    the centre."""

def enu_matrix(
    lon: npt.ArrayLike, lat: npt.ArrayLike, h: npt.ArrayLike = 0.0, ellipsoid: Ellipsoid = ..., with_origin: bool = True
) -> np.ndarray:
    """The east-north-up to geocentric transforms, shape (..., 4, 4),
    m[..., row, column]; column 3 holds the point in metres."""

class GaussKruger:
    """A Gauss-Krueger zone; x = easting, y = northing in metres, false
    offsets included. Within 1 mm up to 3 degrees from the central meridian."""

    def __init__(
        self,
        *,
        zone3: Optional[int] = None,
        zone6: Optional[int] = None,
        lon0: Optional[float] = None,
        ellipsoid: Ellipsoid = ...,
        false_easting: float = 500000.0,
        false_northing: float = 0.0,
        scale: float = 1.0,
        zone_prefix: bool = False,
    ) -> None:
        """Exactly one of zone3 (1..120, central meridian 3*zone degrees),
        zone6 (1..60, 6*zone-3 degrees) or lon0 (degrees). false offsets in
        metres; scale dimensionless. Eastings may carry the zone number
        times 1e6 m in front: inverse reads them in a numbered zone whose
        false easting is below 1e6 m; with zone_prefix forward writes them.
        ValueError otherwise."""
    def forward(self, lon: npt.ArrayLike, lat: npt.ArrayLike) -> Tuple[_Values, _Values]:
        """lon, lat (degrees) to x, y (m); longitudes taken within 180 degrees
        of the central meridian."""
    def inverse(self, x: npt.ArrayLike, y: npt.ArrayLike) -> Tuple[_Values, _Values]:
        """x, y (m) to lon in [-180, 180], lat (degrees); NaN for another
        zone's prefixed easting."""
    @property
    def central_meridian(self) -> float:
        """Degrees."""
    @property
    def false_easting(self) -> float:
        """Metres, without the zone prefix."""
    @property
    def false_northing(self) -> float:
        """Metres."""
    @property
    def scale(self) -> float:
        """Scale factor on the central meridian."""
    @property
    def ellipsoid(self) -> Ellipsoid: ...
    @property
    def zone(self) -> Optional[int]:
        """The zone number, None for lon0."""
    @property
    def zone_width(self) -> Optional[int]:
        """3 or 6 (degrees), None for lon0."""
    @property
    def zone_prefix(self) -> bool: ...
