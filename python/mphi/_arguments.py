"""The arguments of the module's functions, taken strictly: a number is a real number
(Python's or numpy's int and float, never a bool, a string or a complex number), a list of
numbers is one-dimensional, and a count is a whole number. Anything else is a TypeError
that names the argument, rather than a value the caller did not mean."""

import numbers
import operator

import numpy as np

# numpy kinds of real numbers: signed and unsigned integers, floats.
_REAL_KINDS = "iuf"


def number(value, name):
    """value as a float."""
    if isinstance(value, np.ndarray) and value.ndim == 0 and value.dtype.kind in _REAL_KINDS:
        return float(value)
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number, not {value!r}")
    return float(value)


def numbers_of(values, name):
    """A number or a one-dimensional sequence of numbers as a list of floats."""
    if isinstance(values, np.ndarray):
        if values.ndim > 1:
            raise TypeError(f"{name} must be one-dimensional, not an array of shape {values.shape}")
        if values.dtype.kind in _REAL_KINDS:
            return [float(v) for v in np.ravel(values)]
        if values.dtype.kind != "O":
            raise TypeError(f"{name} must hold numbers, not values of type {values.dtype}")
        values = list(np.ravel(values))
    elif isinstance(values, (numbers.Number, np.generic)) and not isinstance(values, (str, bytes)):
        return [number(values, name)]
    if isinstance(values, (str, bytes)):
        raise TypeError(f"{name} must be numbers, not {values!r}")
    try:
        items = list(values)
    except TypeError:
        raise TypeError(f"{name} must be numbers, not {values!r}") from None
    out = []
    for item in items:
        if isinstance(item, np.ndarray) and item.ndim > 0 or isinstance(item, (list, tuple)):
            raise TypeError(f"{name} must be one-dimensional, not hold {item!r}")
        try:
            out.append(number(item, name))
        except TypeError:
            raise TypeError(f"{name} must hold numbers, not {item!r}") from None
    return out


def count(value, name):
    """A whole number as an int: Python's or numpy's integers, not a bool, a float or a string."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be a whole number, not {value!r}")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be a whole number, not {value!r}") from None


def array_of_numbers(values, name):
    """As numbers_of, as a contiguous numpy array of floats; a real array is taken without
    a Python loop over its elements."""
    if isinstance(values, np.ndarray) and values.ndim <= 1 and values.dtype.kind in _REAL_KINDS:
        return np.ascontiguousarray(np.ravel(values), dtype=float)
    return np.array(numbers_of(values, name), dtype=float)
