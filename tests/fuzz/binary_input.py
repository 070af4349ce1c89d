# Attacks the real binary with random input scripts, by hand:
#
#     python3 tests/fuzz/binary_input.py BINARY RUNS SEED WORK_DIR [SCENE [FRAMES]]
#
# Lines of every kind (axes, touches, set, call, keys, time scales, app events), with values past
# every range and now and then a corrupted character, played on SCENE ("Juego"; the menu and the boot
# take keys and the pause too) for FRAMES (45) frames headless, the lines spread over them. A
# bad line must exit 2 naming it; any other exit, a signal or a run over 30 s is kept as WORK_DIR/badN.
import collections, json, os, random, shutil, subprocess, sys
binary, n, seed, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
scene = sys.argv[5] if len(sys.argv) > 5 else "Juego"
frames = int(sys.argv[6]) if len(sys.argv) > 6 else 45
rng = random.Random(seed); root = os.path.join(work, f"input{seed}"); os.makedirs(root, exist_ok=True)
nums = [0, 1, -1, 0.5, 1e39, -1e39, 1e300, 3.4e38, 2**63, -2**31 - 1, 1e-45, 60, 10000, 1e9]
paths = ["Jugador:Transform.position", "Jugador:Transform.rotation", "Sistemas/GameManager:GameManager.diasMaximos",
         "Sistemas/GameManager:GameManager.diaActual", "Monstruo:NavMeshAgent.speed", "Monstruo:Transform.position",
         "Jugador:JugadorMovimiento.velocidadCaminar", "Jugador", "", ":", "Nada:Nada.nada", "Monstruo:PatrullaMonstruo.estadoActual"]
calls = ["Sistemas/GameManager:GameManager.IniciarCambioDeDia", "Sistemas/GameManager:GameManager.JugadorEscapo",
         "Idiomas:ManejadorIdiomas.CambiarIdioma", "Jugador:JugadorMovimiento.ToggleCrouch", "Monstruo:PatrullaMonstruo.ReiniciarMonstruoParaNuevoDia",
         "Pausa:ManejadorPausa.PausarJuego", "Pausa:ManejadorPausa.ConfirmarSalida", "Pausa:ManejadorPausa.CambiarSensibilidad",
         "Sistemas/Menu:ControladorMenu.SeleccionarDificultad", "Sistemas/Menu:ControladorMenu.Jugar"]
def val():
    k = rng.randrange(6)
    if k == 0: return rng.choice(nums)
    if k == 1: return [rng.choice(nums) for _ in range(rng.randint(0, 4))]
    if k == 2: return rng.choice(["", "x", "\u00e9", None, True])
    if k == 3: return {"a": rng.choice(nums)}
    if k == 4: return rng.randint(-5, 5)
    return [[[1]]]
def line(f):
    k = rng.randrange(8); d = {"frame": f}
    if k == 0: d["axes"] = {rng.choice(["Horizontal", "Vertical", "X"]): rng.choice(nums)}
    elif k == 1: d["touch"] = {"finger": rng.choice([0, 1, 5, 0.5, -1]), "phase": rng.choice(["began", "moved", "ended", "x"]), "x": rng.choice(nums), "y": rng.choice(nums), "dx": rng.choice(nums), "dy": rng.choice(nums)}
    elif k == 2: d["set"] = rng.choice(paths); d["value"] = val()
    elif k == 3: d["call"] = rng.choice(calls); d["arg"] = val()
    elif k == 4: d["timescale"] = rng.choice(nums)
    elif k == 5: d["key"] = rng.choice(["C", "Tab", "Escape", "E", "", "\u00ff", "F", "P", "Q", "Return",
                                              "Backspace", "1", "3", "4", "I", "L", "M", "PadUp", "PadDown", "PadLeft", "PadA"])
    elif k == 6: d["app"] = rng.choice(["background", "foreground", "x"])
    else: d[rng.choice(["frame", "zzz"])] = val()
    s = json.dumps(d)
    if rng.random() < 0.05:
        b = list(s); i = rng.randrange(len(b)); b[i] = chr(rng.randrange(32, 127)); s = "".join(b)
    return s
counts = collections.Counter(); bad = []
for i in range(n):
    lines = sorted([rng.randint(0, frames - 5) for _ in range(rng.randint(1, 12 + frames // 60))])
    text = "\n".join(line(f) for f in lines) + "\n"
    p = f"{root}/in.jsonl"; open(p, "w").write(text)
    try:
        r = subprocess.run([binary, "--headless", "--scene", scene, "--frames", str(frames), "--data-dir", root + "/data",
                            "--input", p], capture_output=True, timeout=30); code = r.returncode
    except subprocess.TimeoutExpired: code = "timeout"
    counts[code] += 1
    if code not in (0, 2):
        shutil.copy(p, f"{root}/bad{i}.jsonl"); bad.append((i, code, r.stderr[-300:] if code != "timeout" else b""))
print(seed, dict(counts))
for b in bad[:20]: print(b)
