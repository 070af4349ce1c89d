# Attacks the real binary with mutated copies of the real scene files, by hand:
#
#     python3 tests/fuzz/binary_scenes.py BINARY SCENES_DIR RUNS SEED WORK_DIR
#
# Each run copies the binary into WORK_DIR with a scenes/ folder beside it (which it reads first), one
# file of which is mutated, and plays "Juego" for 30 frames headless. Bad data must exit 3 naming it;
# any other exit, a signal or a run over 30 s is kept in WORK_DIR/badN for a look.
import collections, os, random, re, shutil, subprocess, sys
binary, scenes, n, seed, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
rng = random.Random(seed)
root = os.path.join(work, f"scenes{seed}")
shutil.rmtree(root, ignore_errors=True); os.makedirs(root)
shutil.copy(binary, root + "/desvelo")
files = {}
for dp, _, fs in os.walk(scenes):
    for f in fs:
        p = os.path.join(dp, f); files[os.path.relpath(p, scenes)] = open(p, "rb").read()
tokens = [b"nan", b"inf", b"-inf", b"1e39", b"1e400", b"-1", b"0", b"999999999", b"[", b"]", b"{", b"}",
          b"\"", b"\xff", b"\xc3", b"=", b"\n", b"[!include Juego]\n", b"[!preset X]\n", b"[Jugador]\n",
          b"[:BoxCollider]\n", b"position = [0,0,1e9]\n", b"scale = [0,0,0]\n", b"rotation = [inf,0,0]\n",
          b"[" * 40, b"-3.4e38", b"3.5e38", b"null", b"true", b"Sistemas/GameManager", b"cell X = floor\n",
          b"grid = [\"###\"]\n", b"count = 100000\n", b"\t", b"\r", b"\x00"]
def mutate(data):
    d = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        op = rng.randrange(6); pos = rng.randrange(len(d) + 1)
        if op == 0 and d: d[rng.randrange(len(d))] = rng.randrange(256)
        elif op == 1: d[pos:pos] = rng.choice(tokens)
        elif op == 2 and d: del d[pos:pos + rng.randint(1, 200)]
        elif op == 3:
            lines = bytes(d).split(b"\n"); i = rng.randrange(len(lines)); j = rng.randrange(len(lines))
            lines.insert(j, lines[i]); d = bytearray(b"\n".join(lines))
        elif op == 4:
            lines = bytes(d).split(b"\n"); i = rng.randrange(len(lines))
            if b"=" in lines[i]:
                k = lines[i].split(b"=")[0]; lines[i] = k + b"= " + rng.choice(tokens)
            d = bytearray(b"\n".join(lines))
        else:
            # a number somewhere replaced
            ms = list(re.finditer(rb"-?\d+(\.\d+)?", bytes(d)))
            if ms:
                m = rng.choice(ms); d[m.start():m.end()] = rng.choice([b"nan", b"1e39", b"-0", b"1e9", b"0", b"65536", b"-2147483649"])
    return bytes(d)
counts = collections.Counter(); bad = []
for i in range(n):
    sc = os.path.join(root, "scenes"); shutil.rmtree(sc, ignore_errors=True)
    target = rng.choice([k for k in files if k.endswith(".scene") or k.endswith(".json")])
    for rel, data in files.items():
        p = os.path.join(sc, rel); os.makedirs(os.path.dirname(p), exist_ok=True)
        open(p, "wb").write(mutate(data) if rel == target else data)
    try:
        r = subprocess.run([root + "/desvelo", "--headless", "--scene", "Juego", "--frames", "30",
                            "--data-dir", root + "/data"], capture_output=True, timeout=30)
        code = r.returncode
    except subprocess.TimeoutExpired:
        code = "timeout"
    counts[code] += 1
    if code not in (0, 2, 3):
        k = f"{root}/bad{i}"; shutil.copytree(sc, k)
        bad.append((i, target, code, (r.stderr[-300:] if code != "timeout" else b"")))
print(seed, dict(counts))
for b in bad[:20]: print(b)
