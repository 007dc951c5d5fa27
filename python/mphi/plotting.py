"""Pictures with matplotlib: the M-φ curve of a result and the yield moment and stiffness of
a sweep against the axial load ratio. matplotlib is imported only when a picture is drawn."""

import math

import numpy as np

__all__ = ["plot_result", "plot_sweep", "plot_interaction", "plot_full_response"]

# Curvatures are drawn in 10⁻⁶/mm, where a section's curvatures to first yield lie.
_curvature_scale = 1e6


def _axes(ax, **subplots):
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt
    return plt.subplots(**subplots)[1]


def plot_result(result, ax=None):
    ax = _axes(ax, figsize=(7, 4.5), layout="constrained")
    curve = result.curve
    ax.plot(curve.curvature * _curvature_scale, curve.moment, "o-", color="tab:blue",
            markersize=4, label="M–φ curve")
    points = [("cracking", result.cracking, "tab:orange", "s")]
    if result.yield_point is not None:
        points.append((f"first yield ({result.yield_point.governs})", result.yield_point,
                       "tab:red", "D"))
    for name, point, colour, marker in points:
        if point is None:
            continue
        x = point.curvature * _curvature_scale
        ax.plot([x], [point.moment], marker, color=colour, markersize=9, label=name,
                markerfacecolor="none", markeredgewidth=2)
        ax.annotate(f"{point.moment:.1f} kN·m\n{x:.2f}·10⁻⁶/mm", (x, point.moment),
                    textcoords="offset points", xytext=(8, -28), fontsize=8, color=colour)
    s = result.section
    title = f"{s.width:g} × {s.height:g} mm, N = {result.axial_load:g} kN"
    if result.no_cracking is not None:
        title += ", no cracking point"
    ax.set_title(title)
    ax.set_xlabel(r"curvature $\varphi$ (10⁻⁶/mm)")
    ax.set_ylabel("moment $M$ (kN·m)")
    ax.set_xlim(left=0)
    ax.set_ylim(bottom=min(0, np.nanmin(curve.moment, initial=0)))
    ax.grid(True, alpha=0.3)
    ax.legend(loc="lower right")
    return ax


_governing = [("steel", "tab:blue", "o", "first yield of the bottom bars"),
              ("concrete", "tab:red", "s", "top face at 0.002")]


def plot_sweep(sweep, axes=None):
    """Draws M_y and EI_eff/(Ec·Ig) against the axial load ratio N/(fc·b·h) (Ec = 5000·√fc,
    Ig = b·h³/12 of the gross concrete), the loads where steel or concrete governs marked
    apart; loads that failed are left out. Returns the two axes."""
    if axes is None:
        import matplotlib.pyplot as plt
        axes = plt.subplots(1, 2, figsize=(10, 4.2), layout="constrained")[1]
    ax_moment, ax_stiffness = axes
    s = sweep.section
    gross_stiffness = 5000 * math.sqrt(s.fc) * s.width * s.height ** 3 / 12 / 1e9  # kN·m²
    ratio = sweep.axial_load_ratio
    stiffness_ratio = sweep.effective_stiffness / gross_stiffness
    for ax, values in ((ax_moment, sweep.yield_moment), (ax_stiffness, stiffness_ratio)):
        ax.plot(ratio, values, "-", color="0.6", linewidth=1)
        for governs, colour, marker, label in _governing:
            chosen = sweep.governs == governs
            ax.plot(ratio[chosen], values[chosen], marker, color=colour, markersize=4,
                    linestyle="none", label=label)
        ax.set_xlabel("axial load ratio $N / (f_c b h)$")
        ax.axvline(0, color="0.3", linewidth=0.6)
        ax.grid(True, alpha=0.3)
    ax_moment.set_ylabel("yield moment $M_y$ (kN·m)")
    ax_moment.set_ylim(bottom=0)
    ax_moment.legend(loc="lower center", fontsize=8)
    ax_stiffness.set_ylabel(r"$EI_{eff} \,/\, (E_c I_g)$")
    ax_stiffness.set_title(r"$EI_{eff} = M_y/\varphi_y$, $E_c = 5000\sqrt{f_c}$, $I_g = bh^3/12$",
                           fontsize=9)
    ax_stiffness.set_ylim(bottom=0)
    failed = int(sum(e is not None for e in sweep.error))
    title = (f"{s.width:g} × {s.height:g} mm, fc = {s.fc:g} MPa, fy = {s.fy:g} MPa, "
             f"{len(sweep)} loads")
    if failed:
        title += f" ({failed} without equilibrium or with a fault, left out)"
    ax_moment.figure.suptitle(title, fontsize=10)
    return axes


def plot_interaction(diagram, ax=None, actions=(), curve="first_yield"):
    """The first-yield, nominal and ultimate curves of an interaction diagram, both ways,
    with M horizontal and N vertical, the labelled points and the design actions checked
    against `curve` (filled marker inside, open outside)."""
    ax = _axes(ax, figsize=(7, 6), layout="constrained")
    for c, colour in ((diagram.positive, "tab:blue"), (diagram.negative, "tab:purple")):
        for moments, name, style in ((c.first_yield_moment, "first yield", "-"),
                                     (c.nominal_moment, "nominal", "--"),
                                     (c.ultimate_moment, "ultimate", ":")):
            ax.plot(moments, c.axial_load, style, color=colour,
                    label=f"{name}, {c.direction} ({c.compressed_face} compressed)")
        names = {"pure_compression": "o", "balanced_first_yield": "D",
                 "balanced_nominal": "s", "pure_tension": "v", "pure_bending": "^"}
        for name, marker in names.items():
            n, m = c.points[name]
            ax.plot([m], [n], marker, color=colour, markerfacecolor="none", markersize=8,
                    label=name.replace("_", " ") if c.direction == "positive" else None)
    for n, m in actions:
        check = diagram.check(n, m, curve)
        inside = bool(check.inside)
        ax.plot([m], [n], "X", color="tab:green" if inside else "tab:red", markersize=10,
                markerfacecolor=None if inside else "none",
                label=f"N* = {n:g} kN, M* = {m:g} kN·m: " + (
                    f"inside, {check.ratio:.3f}" if inside else
                    f"outside, {check.ratio:.3f}" if check.ratio is not None else check.why_none))
    s = diagram.section
    ax.axhline(0, color="0.6", linewidth=0.8)
    ax.axvline(0, color="0.6", linewidth=0.8)
    ax.set_title(f"N–M interaction, {s.width:g} × {s.height:g} mm")
    ax.set_xlabel("moment $M$ (kN·m), negative for hogging")
    ax.set_ylabel("axial load $N$ (kN), compression positive")
    ax.grid(True, alpha=0.3)
    ax.legend(loc="best", fontsize=7)
    return ax


def plot_full_response(response, ax=None):
    """The curve to ultimate (the first-yield part as plot_result draws it), the bilinear
    idealisation and the named points ringed."""
    ax = _axes(ax, figsize=(7, 4.5), layout="constrained")
    p = response.points
    n = response._raw.first_yield_points
    ax.plot(p.curvature[:n] * _curvature_scale, p.moment[:n], "o-", color="tab:blue",
            markersize=3, label="to first yield")
    ax.plot(p.curvature[n - 1:] * _curvature_scale, p.moment[n - 1:], "-", color="tab:blue",
            alpha=0.7, label="beyond first yield")
    bilinear = response.bilinear
    if bilinear is not None:
        ax.plot(bilinear[0] * _curvature_scale, bilinear[1], "--", color="tab:gray",
                label="bilinear idealisation")
    named = [("first yield", response.first_yield_point, "tab:red"),
             ("nominal", response.nominal, "tab:green"),
             ("peak", response.peak, "tab:purple"),
             ("ultimate", response.ultimate, "black")]
    for name, point, colour in named:
        if point is None:
            continue
        label = f"{name} ({point.governs})" if point.governs else name
        ax.plot([point.curvature * _curvature_scale], [point.moment], "o", color=colour,
                markersize=10, markerfacecolor="none", markeredgewidth=2, label=label)
    s = response.section
    title = f"{s.width:g} × {s.height:g} mm, N = {response.axial_load:g} kN"
    if response.curvature_ductility is not None:
        title += f", μ = {response.curvature_ductility:.3g}"
    ax.set_title(title)
    ax.set_xlabel("curvature φ [10⁻⁶/mm]")
    ax.set_ylabel("moment M [kN·m]")
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8)
    return ax
