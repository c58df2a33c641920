"""A small synthesiser: noise shaped in the frequency domain, tones with pitch curves, plucked strings,
envelopes and a convolution reverb. Everything is mono floating point at RATE samples a second."""
import numpy as np

RATE = 22050


class Sig(np.ndarray):
    """A signal: adding two of different lengths gives one as long as the longer (the shorter is
    padded with silence), so layered sounds can be written as sums."""

    def __add__(self, other):
        if np.isscalar(other):
            return np.add(self, other)
        a, b = np.asarray(self), np.asarray(other)
        if a.shape == b.shape:
            return np.add(a, b).view(Sig)
        out = np.zeros(max(len(a), len(b)))
        out[:len(a)] += a
        out[:len(b)] += b
        return out.view(Sig)

    __radd__ = __add__


def sig(values):
    return np.asarray(values, dtype=float).view(Sig)


def seconds(n):
    return np.arange(n) / RATE


def samples(duration):
    return max(1, int(round(duration * RATE)))


def noise(duration, seed):
    return sig(np.random.default_rng(seed).uniform(-1.0, 1.0, samples(duration)))


def band(signal, low, high, soft=0.25):
    """Keep the frequencies between low and high (Hz), with soft shoulders."""
    spectrum = np.fft.rfft(signal)
    freqs = np.fft.rfftfreq(len(signal), 1.0 / RATE)
    lo_edge = np.clip((freqs - low * (1 - soft)) / max(1.0, low * soft), 0, 1) if low > 0 else 1.0
    hi_edge = np.clip((high * (1 + soft) - freqs) / max(1.0, high * soft), 0, 1)
    filtered = np.fft.irfft(spectrum * lo_edge * hi_edge, len(signal))
    peak = np.max(np.abs(filtered)) or 1.0
    return sig(filtered / peak)


def env(n, attack=0.005, decay=0.1, hold=0.0):
    """Linear attack, optional hold, exponential decay (time constant `decay`)."""
    t = seconds(n)
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    d = np.exp(-np.clip(t - attack - hold, 0, None) / max(decay, 1e-4))
    return a * d


def fade(signal, fade_in=0.002, fade_out=0.01):
    n = len(signal)
    out = signal.copy()
    k_in, k_out = min(n, samples(fade_in)), min(n, samples(fade_out))
    out[:k_in] *= np.linspace(0, 1, k_in)
    out[n - k_out:] *= np.linspace(1, 0, k_out)
    return out


def tone(duration, freq_start, freq_end=None, partials=((1, 1.0),), vibrato=0.0, vib_rate=5.0):
    """A tone whose pitch glides from freq_start to freq_end (exponentially), with harmonics."""
    n = samples(duration)
    freq_end = freq_start if freq_end is None else freq_end
    curve = freq_start * (freq_end / freq_start) ** np.linspace(0, 1, n)
    if vibrato:
        curve = curve * (1 + vibrato * np.sin(2 * np.pi * vib_rate * seconds(n)))
    phase = 2 * np.pi * np.cumsum(curve) / RATE
    out = np.zeros(n)
    for multiple, gain in partials:
        out += gain * np.sin(phase * multiple)
    return sig(out)


def pluck(freq, duration, seed=1, damping=0.996, brightness=0.5):
    """A plucked string (Karplus-Strong, one period at a time)."""
    n = samples(duration)
    period = max(2, int(round(RATE / freq)))
    buf = np.random.default_rng(seed).uniform(-1, 1, period)
    buf = brightness * buf + (1 - brightness) * np.convolve(buf, [0.5, 0.5], "same")
    out = np.empty(n)
    for start in range(0, n, period):
        count = min(period, n - start)
        out[start:start + count] = buf[:count]
        buf = damping * 0.5 * (buf + np.roll(buf, -1))
    return sig(out)


def place(target, signal, at, gain=1.0):
    """Add a signal into target starting at `at` seconds (clipped to the end)."""
    start = samples(at) if at > 0 else 0
    end = min(len(target), start + len(signal))
    if end > start:
        target[start:end] += gain * signal[:end - start]
    return target


def silence(duration):
    return sig(np.zeros(samples(duration)))


def reverb(signal, length=1.4, decay=0.45, wet=0.25, seed=5):
    impulse = noise(length, seed) * np.exp(-seconds(samples(length)) / decay)
    impulse[0] = 0
    size = len(signal) + len(impulse)
    wet_signal = np.fft.irfft(np.fft.rfft(signal, size) * np.fft.rfft(impulse, size), size)[:len(signal)]
    wet_signal /= (np.max(np.abs(wet_signal)) or 1.0)
    return sig((1 - wet) * np.asarray(signal) + wet * wet_signal * (np.max(np.abs(signal)) or 1.0))


def loop_reverb(signal, **kwargs):
    """Reverb for a looping track: the tail wraps around to the start so the loop point is seamless."""
    doubled = np.concatenate([signal, signal])
    wet = reverb(doubled, **kwargs)
    return wet[len(signal):]


def normalise(signal, peak=0.85):
    top = np.max(np.abs(signal)) or 1.0
    return signal * (peak / top)


def grains(duration, count, low, high, seed, grain=0.012):
    """Scattered short noise bursts: crunches of sand, snow and food."""
    out = silence(duration)
    rng = np.random.default_rng(seed)
    for i in range(count):
        g = band(noise(grain, seed * 31 + i), low, high) * env(samples(grain), 0.001, grain / 3)
        place(out, g, rng.uniform(0, max(0.0, duration - grain)), rng.uniform(0.4, 1.0))
    return out


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """Frequency of a note written like A4, C#3 or Bb2."""
    letter, rest = name[0], name[1:]
    semitone = NOTE_NAMES[letter]
    if rest.startswith("#"):
        semitone, rest = semitone + 1, rest[1:]
    elif rest.startswith("b"):
        semitone, rest = semitone - 1, rest[1:]
    midi = 12 * (int(rest) + 1) + semitone
    return 440.0 * 2 ** ((midi - 69) / 12)


def midi_freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def mix(*parts):
    """Sum of signals of any lengths, as long as the longest."""
    parts = [np.asarray(p, dtype=float) for p in parts if not np.isscalar(p)]
    out = np.zeros(max(len(p) for p in parts))
    for p in parts:
        out[:len(p)] += p
    return out
