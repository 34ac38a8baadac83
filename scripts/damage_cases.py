"""The sound cases that scripts/damage spoils: three steps in a small channel, with every kind of input file."""

import struct
import sys
import tempfile
from pathlib import Path
from typing import NamedTuple

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "examples"))
from generate import DISCHARGE, LEVEL, WALL, Grid, integers, reals  # noqa: E402


class Output(NamedTuple):
    """Stands for a file that an earlier case writes."""

    case: str
    file: str


class Case(NamedTuple):
    files: dict  # logical name -> bytes or Output
    targets: list  # the files to damage: those that make this case differ from the plain channel
    program: str = "quirval"


GRID = Grid(200, 40, 10, 4)  # the outlet has the boundary ranks 11 to 15

FLOW = """TIME STEP = 1.
NUMBER OF TIME STEPS = 3
INITIAL CONDITIONS = 'CONSTANT ELEVATION'
INITIAL ELEVATION = 2.
PRESCRIBED ELEVATIONS = 2. ; 0.
PRESCRIBED FLOWRATES = 0. ; 20.
LAW OF BOTTOM FRICTION = 3
FRICTION COEFFICIENT = 40.
"""
TRACER = "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE'\nPRESCRIBED TRACER VALUES = 0. ; 1.\n"
SOURCE = """ABSCISSAE OF THE SOURCES = 60.
ORDINATES OF THE SOURCES = 20.
DISCHARGES OF THE SOURCES = 1.
VALUES OF THE TRACERS AT THE SOURCES = 10.
"""
CONTINUED = "COMPUTATION CONTINUED = YES\n"
SAND = "GRAIN DIAMETERS = 5.E-4\nBEDLOAD FORMULA = 1\nMASS BALANCE = YES\n"
WAVES = "WAVE TIME STEP = 1.\nNPLAN = 8\nFREQUENCY COUNT = 6\nMIN FREQUENCY = 0.1\nFREQUENCY RATIO = 1.2\n"
SOUNDINGS = "C x y z\n1. 1. 0.02\n199. 1. 0.\n199. 39. 0.\n1. 39. 0.02\n"
SECTIONS = "Sections\n2 0\nMIDDLE\n100. 40. 100. 0.\nEND\n160. 40. 160. 0.\n"
STATE = {"VELOCITY U      M/S": 0.25, "VELOCITY V      M/S": 0, "WATER DEPTH     M": 2, "BOTTOM          M": 0}


def record(payload):
    return integers([len(payload)]) + payload + integers([len(payload)])


def channel(grid=GRID):
    """The mesh and the boundary conditions."""
    east = max(x for x, _ in grid.plain)
    with tempfile.TemporaryDirectory() as name:
        grid.write(Path(name), lambda x, y: 0, lambda x, y: {0: DISCHARGE, east: LEVEL}.get(x, WALL))
        return {file.name: file.read_bytes() for file in Path(name).iterdir()}


def fields(values, times=(0,)):
    """A MOREVAN file on the channel. `values` maps a name and unit to the value of all points."""
    with tempfile.NamedTemporaryFile() as file:
        GRID.write_fields(Path(file.name), {(n[:16], n[16:]): lambda x, y, v=v: v for n, v in values.items()})
        data = file.read()
    start = len(data) - len(values) * (4 * len(GRID.points) + 8)
    return data[: start - 12] + b"".join(record(reals([time])) + data[start:] for time in times)


def tpxo(quantities):
    """M2 and S2 on 4 by 4 cells round the origin."""
    header = struct.pack(">3i4f", 4, 4, 2, -2, 2, -2, 2) + b"m2  s2  "
    wave = struct.pack(">2f", 0.1, 0.05) * 16 * quantities
    return b"".join(struct.pack(">i", len(r)) + r + struct.pack(">i", len(r)) for r in (header, wave, wave))


def naming(**keywords):
    return "".join(f"{keyword} = '{file}'\n" for file, keyword in keywords.items())


def case(steering, also=(), program="quirval", **own):
    files = {"CONFIG": "2\n6\n", **channel(), "Q2DCAS": FLOW + steering, **own}
    files |= {file.name: file.read_bytes() for file in (ROOT / "dictionaries").glob("*DICO")}
    files = {name: data.encode() if isinstance(data, str) else data for name, data in files.items()}
    return Case(files, ["Q2DCAS", *also, *own], program)


def coupled(module, prefix, steering, also=(), **own):
    mesh = {prefix + name[3:]: data for name, data in channel().items()}
    return case(f"COUPLING WITH = '{module}'\n", also, **{prefix + "CAS": steering}, **mesh, **own)


def flow_cases():
    mesh = ["Q2DGEO", "Q2DCLI"]
    restart = CONTINUED + naming(Q2DPRE="PREVIOUS COMPUTATION FILE")
    return {
        "channel": case("", [*mesh, "CONFIG", "Q2DDICO"]),
        "volumes": case("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 2\nVARIABLE TIME STEP = YES\n"
                        "DESIRED COURANT NUMBER = 0.8\n" + restart, mesh, Q2DPRE=fields(STATE)),
        "turbulence": case("TURBULENCE MODEL = 3\nTYPE OF ADVECTION = 1 ; 5 ; 14 ; 1\nSOLVER = 8\n" + TRACER, mesh),
        "restart": case(restart + "VALIDATION = YES\n" + naming(Q2DREF="REFERENCE FILE"),
                        Q2DPRE=fields(STATE, (0, 1)), Q2DREF=fields(STATE, (0, 4))),
        "series": case(TRACER + SOURCE + naming(Q2DIMP="LIQUID BOUNDARIES FILE", Q2DVEF="SOURCES FILE"),
                       Q2DIMP="# flood\nT Q(2) SL(1) TR(2,1)\ns m3/s m g/l\n0. 0. 2. 0.\n2. 5. 2. 1.\n90. 40. 2.5 1.\n",
                       Q2DVEF="T Q(1) TR(1,1)\ns m3/s g/l\n0. 0. 1.\n90. 2. 1.\n"),
        "curves": case("STAGE-DISCHARGE CURVES = 1 ; 0\n" + naming(
                           Q2DMAB="STAGE-DISCHARGE CURVES FILE", Q2DFON="BOTTOM FILE", Q2DSEC="SECTIONS INPUT FILE",
                           Q2DSEO="SECTIONS OUTPUT FILE"),
                       Q2DMAB="Q(1) Z(1)\nm3/s m\n0. 1.8\n40. 2.\n100. 2.6\n", Q2DFON=SOUNDINGS, Q2DSEC=SECTIONS),
        "zones": case("FRICTION DATA = YES\n" + naming(Q2DCOF="FRICTION DATA FILE", Q2DFO1="FORMATTED DATA FILE 1"),
                      Q2DCOF="* zones\n1 STRI 40.\nFROM 2 TO 5 NIKU 0.05\nEND\n",
                      Q2DFO1="".join(f"{i + 1} {i % 5 + 1}\n" for i in range(len(GRID.points)))),
        "weather": case("WIND = YES\nAIR PRESSURE = YES\nWAVE-DRIVEN CURRENTS = YES\n"
                        + naming(Q2DBI2="BINARY DATA FILE 2", Q2DBI1="BINARY DATA FILE 1"),
                        Q2DBI2=fields({"WIND_X": 5, "WIND_Y": 1, "PRESSURE": 1e5}, (0, 1)),
                        Q2DBI1=fields({"FORCE FX": 1e-4, "FORCE FY": 0})),
        "oil": case(TRACER + "OIL SPILL = YES\nMAXIMUM NUMBER OF FLOATS = 9\n"
                    + naming(Q2DMIG="BRENNOVAL STEERING FILE", Q2DFLO="FLOATS FILE"),
                    Q2DMIG="-\n1\n-\n0.9 500.\n-\n1\n-\n0.1 400. 0.02 1.E-5 1.E-6\n"
                           "-\n850.\n-\n1.E-5\n-\n10.\n-\n288.\n-\n1\n"),
        "unread": case(naming(Q2DBDD="TEXT DATABASE FOR TIDE", Q2DFO2="FORMATTED DATA FILE 2"),
                       Q2DBDD="M2 0.5 110.\n", Q2DFO2="1 2. 3.\n"),
        "estimation": case("PARAMETER ESTIMATION = 'FRICTION'\nIDENTIFICATION METHOD = 0\n"
                           "TREATMENT OF THE LINEAR SYSTEM = 1\n" + naming(
                               Q2DREF="REFERENCE FILE", Q2DFO1="FORMATTED DATA FILE 1", Q2DRBI="BINARY RESULTS FILE"),
                           Q2DREF=fields(STATE, (0, 1, 2, 3)), Q2DFO1="Tests\n" + "".join(
                               f"{k}{f' {k}0.' * len(GRID.points)}\n" for k in (1, 2))),
    }


def structure_cases():
    return {
        "pipes": case("NUMBER OF CULVERTS = 1\nNUMBER OF TUBES = 1\n"
                      + naming(Q2DSIP="CULVERTS FILE", Q2DBUS="TUBES FILE"),
                      Q2DSIP="-\n0.2\n-\n25 31 0. 0. 0.5 0.5 1. 1. 2. 0.5 0. 0. 0. 0.\n",
                      Q2DBUS="-\n0.2\n-\n24 30 0.5 0.5 1. 1. 2. 1. 0 0.5 0. 0.\n"),
        "bank-weir": case("NUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\n" + naming(Q2DSEU="WEIRS FILE"),
                          Q2DSEU="-\n1 0\n-\n-\n3\n-\n4 5 6\n-\n48 49 50\n-\n1.5 1.5 1.5\n-\n0.4 0.4 0.4\n"),
        "inner-weir": case("NUMBER OF WEIRS = 1\nTYPE OF WEIRS = 2\n" + naming(Q2DSEU="WEIRS FILE"),
                           Q2DSEU="-\n1 0\n-\n-\n2\n100. 10. 1.5 16 16 18 18\n100. 30. 1.5 38 38 40 40\n"),
        "breach": case("BREACHES = YES\n" + naming(Q2DBRC="BREACHES FILE"),
                       Q2DBRC="-\n2\n-\n15.\n-\n-\n1\n-\n1.\n-\n300.\n-\n-0.5\n-\n2\n-\n100. 5.\n100. 35.\n"
                              "-\n-\n3\n-\n300.\n-\n-0.5\n-\n25\n-\n1.\n-\n2\n-\n60. 5.\n60. 35.\n"),
    }


def tide_cases():
    point = "Point\n0.5 110. 0. 0. 0. 0.\n0.15 150. 0. 0. 0. 0.\n0.1 90. 0. 0. 0. 0.\n0.02 200. 0. 0. 0. 0.\n"
    degrees = Grid(0.56, 0.45, 14, 3, lambda x, y: (x - 5, y + 48.2))
    study = ROOT / "examples" / "coastal-study"
    with tempfile.TemporaryDirectory() as name:
        degrees.write(Path(name), lambda x, y: -30, lambda x, y: LEVEL if y == 0 else WALL)
        bay = {file.name: file.read_bytes() for file in [*Path(name).iterdir(), study / "Q2DFO1"]}
    return {
        "harmonics": case("TIDAL DATA BASE = 1\nTIDAL BOUNDARY OPTION = 3\nSEA LEVEL OFFSET = 2.\n"
                          + naming(Q2DHAR="HARMONIC CONSTANTS FILE"), ["Q2DCLI"], Q2DHAR="1\n11 15\n" + 5 * point),
        "tpxo": case("TIDAL DATA BASE = 2\nTIDAL BOUNDARY OPTION = 1\nSEA LEVEL OFFSET = 2.\nGEOGRAPHIC SYSTEM = 2\n"
                     "GEOGRAPHIC ZONE = 31\nDATE OF TIME ZERO = 2010 ; 3 ; 1\n"
                     + naming(Q2DBB1="BINARY DATABASE 1 FOR TIDE", Q2DBB2="BINARY DATABASE 2 FOR TIDE"),
                     Q2DBB1=tpxo(1), Q2DBB2=tpxo(2)),
        "coastal": case("", program="quirval-coastal", **bay,
                        Q2DCAS=(study / "Q2DCAS").read_text().replace("DURATION = 90000.", "NUMBER OF TIME STEPS = 3")),
    }


def coupled_cases():
    suspension = SAND + "SUSPENSION = YES\nPRESCRIBED CONCENTRATIONS = 0. ; 0.\n"
    return {
        "bedload": coupled("DUNARIS", "DNR", SAND + naming(DNRFON="BOTTOM FILE", DNRSEC="SECTIONS INPUT FILE",
                                                           DNRSEO="SECTIONS OUTPUT FILE"),
                           DNRFON=SOUNDINGS, DNRSEC=SECTIONS),
        "sediment-validation": coupled("DUNARIS", "DNR", SAND + "VALIDATION = YES\n" + naming(
                                           DNRREF="REFERENCE FILE"), ["DNRDICO"], DNRREF=Output("bedload", "DNRRES")),
        "wave-effects": coupled("DUNARIS", "DNR", SAND.replace("= 1", "= 4") + "WAVE EFFECTS = YES\n" + naming(
                                    DNRCOU="WAVE FILE", DNRMAF="RESERVED DATA FILE"),
                                DNRCOU=fields({f"{'WAVE HEIGHT HM0':16}M": 0.3, f"{'PEAK PERIOD TPR5':16}S": 5,
                                               f"{'MEAN DIRECTION':16}DEG": 60}), DNRMAF="1 2. 3.\n"),
        "suspension": coupled("DUNARIS", "DNR", suspension + CONTINUED + naming(
                                  DNRLIQ="LIQUID BOUNDARIES FILE", DNRPRE="PREVIOUS COMPUTATION FILE"),
                              DNRLIQ="T CG(2)\ns -\n0. 0.\n90. 1.E-4\n", DNRPRE=fields(STATE)),
        "waves": coupled("ONDRAKE", "ODK", WAVES + "INITIAL SPECTRUM TYPE = 6\nINITIAL HM0 = 0.5\n"
                         "INITIAL PEAK FREQUENCY = 0.15\nSOURCE TERMS = YES\nBREAKING OPTION = 1\nWIND = YES\n"
                         "STATIONARY WIND = NO\nSVENT = 1\nWRITE GLOBAL RESULT = YES\n" + naming(
                             ODKVEB="BINARY WINDS FILE", ODKFON="BOTTOM TOPOGRAPHY FILE", ODKRBI="GLOBAL RESULT FILE"),
                         ODKVEB=fields({"WIND ALONG X    M/S": 9, "WIND ALONG Y    M/S": 1}, (0, 90)),
                         ODKFON=SOUNDINGS),
        "wave-validation": coupled("ONDRAKE", "ODK", WAVES + "VALIDATION = YES\n" + naming(
                                       ODKREF="REFERENCE FILE"), ["ODKDICO"], ODKREF=Output("waves", "ODKRES")),
        "wave-restart": coupled("ONDRAKE", "ODK", WAVES + "NEXT COMPUTATION = YES\n"
                                + naming(ODKPRE="PREVIOUS COMPUTATION FILE"), ODKPRE=Output("waves", "ODKRBI")),
    }


def alone(module, prefix, steering, **own):
    """A module without the flow, run by the test program stand_alone."""
    files = {"CONFIG": "2\n6\n", **{prefix + name[3:]: data for name, data in channel().items()},
             prefix + "CAS": steering, **own}
    files |= {file.name: file.read_bytes() for file in (ROOT / "dictionaries").glob("*DICO")}
    files = {name: data.encode() if isinstance(data, str) else data for name, data in files.items()}
    return Case(files, [prefix + "CAS", *own], f"tests/stand_alone {module}")


def alone_cases():
    flow = {"VELOCITY U      M/S": 0.5, "VELOCITY V      M/S": 0, "FREE SURFACE    M": 2, "BOTTOM          M": 0}
    current = {"VELOCITY U      M/S": 0.3, "VELOCITY V      M/S": 0.1, "WATER DEPTH     M": 2}
    return {
        "sediment-alone": alone("sediment", "DNR", SAND + "CYCLE LENGTH = 36.\nNUMBER OF CYCLES = 1\nSTART TIME = 0.\n"
                                + naming(DNRHYD="HYDRODYNAMIC FILE"), DNRHYD=fields(flow, (0, 7, 14, 21, 28, 35))),
        "wave-forcing": alone("wave-forcing", "ODK", WAVES + "NUMBER OF WAVE STEPS = 3\n" + naming(
                                  ODKCOB="BINARY CURRENTS FILE", ODKMAB="BINARY TIDE FILE",
                                  ODKVEF="FORMATTED WINDS FILE"),
                              ODKCOB=fields(current, (0, 2, 4)), ODKMAB=fields({"WATER DEPTH     M": 2}, (0, 2, 4)),
                              ODKVEF=fields({"WIND ALONG X    M/S": 9, "WIND ALONG Y    M/S": 1}, (0, 3))),
        "wave-formatted": alone("wave-forcing", "ODK", WAVES + "NUMBER OF WAVE STEPS = 2\n" + naming(
                                    ODKCOF="FORMATTED CURRENTS FILE", ODKMAF="FORMATTED TIDE FILE"),
                                ODKCOF=fields(current, (0, 2)), ODKMAF=fields({"WATER DEPTH     M": 2}, (0, 2))),
    }


def all_cases():
    return flow_cases() | structure_cases() | tide_cases() | coupled_cases() | alone_cases()
