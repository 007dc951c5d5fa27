"""mphi: the moment-curvature response of a reinforced-concrete rectangular section under a
constant axial load, from zero curvature to first yield, computed by the program's own
C++ library (the numbers are the program's, bit for bit).

    import mphi
    beam = mphi.Section(width=350, height=700, fc=35, fy=500, cover_bottom=50,
                        cover_top=50, cover_side=40, bar_areas=[1473, 402], confinement=1.1)
    result = mphi.analyse(beam, axial_load=50)      # kN, compression positive
    result.yield_point.moment                        # kN·m

Units: mm, mm², MPa, kN, kN·m, 1/mm.
"""

from .core import (AnalysisError, CrackingPoint, Curve, InputError, MphiError, Result,
                   Section, SectionWarning, YieldPoint, analyse, check, read_input)
from .confinement import (DerivedQuantities, HoopConfinement, Hoops, ManderConfinement,
                          Materials, derived_quantities, hoop_confinement, mander_confinement)
from .full import FullResponse, Hardening, NamedPoint, State, full_response, state_at
from .interaction import ActionCheck, Interaction, InteractionCurve, interaction
from .plotting import plot_sweep
from .sweeping import Analyses, Sweep, analyse_many, sweep

__all__ = [
    "Section", "Result", "CrackingPoint", "YieldPoint", "Curve", "SectionWarning", "Sweep",
    "Analyses", "Interaction", "InteractionCurve", "ActionCheck",
    "MphiError", "InputError", "AnalysisError",
    "analyse", "read_input", "check", "sweep", "analyse_many", "interaction", "plot_sweep",
    "Materials", "Hoops", "ManderConfinement", "HoopConfinement", "DerivedQuantities",
    "mander_confinement", "hoop_confinement", "derived_quantities",
    "full_response", "FullResponse", "Hardening", "NamedPoint", "State", "state_at",
]
