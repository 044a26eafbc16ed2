// The monitoring page: the state every two seconds, the journal and the recordings every ten.
// Every text from the program goes in as text, never as markup.
"use strict";

const states = {
  inactive: "Inactif", waiting: "En attente", recording: "Enregistrement", paused: "En pause",
  waiting_for_space: "En attente d'espace disque", input_lost: "Entrée audio perdue",
};
let chosenRecorder = 1;
let chosenSlot = null;   // {day, hour}
let recordings = null;

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined && text !== null) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}

function two(n) { return String(n).padStart(2, "0"); }

function duration(s) {
  return two(Math.floor(s / 3600)) + ":" + two(Math.floor(s / 60) % 60) + ":" + two(s % 60);
}

function gib(bytes) { return (bytes / 1073741824).toFixed(1).replace(".", ",") + " Gio"; }

async function getJson(url) {
  const reply = await fetch(url, { cache: "no-store" });
  if (!reply.ok) throw new Error(url + " : " + reply.status);
  return reply.json();
}

function meter(db) {
  const box = el("span", null, "meter");
  const bar = el("div");
  const pct = db === null ? 0 : Math.max(0, Math.min(100, (db + 60) * 100 / 60));
  bar.style.width = pct + "%";
  box.appendChild(bar);
  return box;
}

function panel(r) {
  const p = el("div", null, "panel");
  p.dataset.recorder = r.number;
  p.appendChild(el("h3", r.name));
  const status = el("div", r.statusText || states[r.state] || r.state, "status");
  status.dataset.state = r.state;
  if (r.statusBackground) status.style.background = r.statusBackground;
  if (r.statusForeground) status.style.color = r.statusForeground;
  p.appendChild(status);
  p.appendChild(el("div", "État : " + (states[r.state] || r.state), "row state"));
  if (r.file) p.appendChild(el("div", "Fichier : " + r.file + " (" + duration(r.fileSeconds) + ")", "row file"));
  if (r.levelsDbfs) {
    ["Gauche", "Droite"].forEach((name, c) => {
      const row = el("div", name + " ", "row");
      row.appendChild(meter(r.levelsDbfs[c]));
      row.appendChild(el("span", " " + r.levelsDbfs[c].toFixed(1).replace(".", ",") + " dBFS"));
      p.appendChild(row);
    });
  }
  [["left", "gauche"], ["right", "droite"]].forEach(([c, name]) => {
    const s = r.silence[c];
    if (s.fault) p.appendChild(el("div", "Silence voie " + name + " depuis " + duration(s.seconds), "row fault"));
  });
  p.appendChild(el("div", "Défauts de silence : " + r.silence.left.faultCount + " / " + r.silence.right.faultCount
                     + " - Mails envoyés : " + r.mailsSent, "row"));
  const d = r.disk;
  if (d.freeBytes !== null && d.freeBytes !== undefined) {
    const text = "Disque " + d.drive + " : " + gib(d.freeBytes) + " libres sur " + gib(d.totalBytes)
               + (d.lowLimitOn ? " (limite " + gib(d.lowLimitBytes) + ")" : "");
    p.appendChild(el("div", text, d.belowLimit ? "row fault" : "row"));
  }
  return p;
}

async function refreshStatus() {
  try {
    const s = await getJson("/status.json");
    document.getElementById("title").textContent = s.title || "Korvanel";
    document.getElementById("mainStatus").textContent = s.mainStatus;
    document.getElementById("cpu").textContent = "Processeur : " + s.cpuLoadPercent + " %";
    document.getElementById("faults").textContent = s.faultsText || "";
    document.getElementById("updated").textContent = "Mis à jour : " + new Date().toLocaleTimeString("fr-FR");
    const box = document.getElementById("recorders");
    box.replaceChildren(...s.recorders.map(panel));
  } catch (e) {
    document.getElementById("mainStatus").textContent = "Programme injoignable (" + e.message + ")";
  }
}

async function refreshJournal() {
  try {
    const j = await getJson("/journal.json");
    document.getElementById("journalDate").textContent = j.date;
    const box = document.getElementById("journal");
    const atEnd = box.scrollTop + box.clientHeight >= box.scrollHeight - 4;
    box.replaceChildren(...j.lines.map(l => { const d = el("div", l.text); d.style.color = l.color; return d; }));
    if (atEnd) box.scrollTop = box.scrollHeight;
  } catch (e) { /* the status line says it */ }
}

function filesOfSlot(rec, day, hour) {
  return rec.files.filter(f => f.day === day && f.hour === hour);
}

function renderTabs() {
  const tabs = document.getElementById("recorderTabs");
  tabs.replaceChildren(...recordings.recorders.map(r => {
    const b = el("button", r.name, r.number === chosenRecorder ? "chosen" : "");
    b.type = "button";
    b.addEventListener("click", () => { chosenRecorder = r.number; chosenSlot = null; renderRecordings(); });
    return b;
  }));
}

function renderGrid(rec) {
  const grid = document.getElementById("grid");
  const head = el("tr");
  head.appendChild(el("th", "Date", "date"));
  for (let h = 0; h < 24; ++h) head.appendChild(el("th", two(h) + "h"));
  const rows = [head];
  recordings.days.forEach((date, day) => {
    const tr = el("tr");
    tr.appendChild(el("th", date, "date"));
    for (let h = 0; h < 24; ++h) {
      const files = filesOfSlot(rec, day, h);
      const td = el("td", files.length ? String(files.length) : "");
      td.dataset.day = day;
      td.dataset.hour = h;
      if (files.length) {
        td.className = files.some(f => f.recording) ? "recording" : "has";
        td.addEventListener("click", () => { chosenSlot = { day, hour: h }; renderRecordings(); });
      }
      if (chosenSlot && chosenSlot.day === day && chosenSlot.hour === h) td.classList.add("chosen");
      tr.appendChild(td);
    }
    rows.push(tr);
  });
  grid.replaceChildren(...rows);
}

function play(file) {
  const audio = document.getElementById("audio");
  audio.src = file.url;
  document.getElementById("playing").textContent = "Lecture : " + file.name;
  audio.play().catch(() => {});
}

function renderFiles(rec) {
  const list = document.getElementById("files");
  const slot = document.getElementById("slot");
  if (!chosenSlot) {
    slot.textContent = "Cliquez une case de la grille pour lister ses fichiers.";
    list.replaceChildren();
    return;
  }
  const files = filesOfSlot(rec, chosenSlot.day, chosenSlot.hour);
  slot.textContent = recordings.days[chosenSlot.day] + " - Tranche horaire " + two(chosenSlot.hour) + "h-"
                   + two(chosenSlot.hour + 1) + "h : " + files.length + " fichier(s)";
  list.replaceChildren(...files.map(f => {
    const li = el("li", f.name + (f.recording ? " (en cours)" : ""));
    li.addEventListener("click", () => play(f));
    return li;
  }));
}

function renderRecordings() {
  const rec = recordings.recorders.find(r => r.number === chosenRecorder) || recordings.recorders[0];
  if (!rec) return;
  chosenRecorder = rec.number;
  renderTabs();
  renderGrid(rec);
  renderFiles(rec);
}

async function refreshRecordings() {
  try {
    recordings = await getJson("/recordings.json");
    renderRecordings();
  } catch (e) { /* the status line says it */ }
}

refreshStatus();
refreshJournal();
refreshRecordings();
setInterval(refreshStatus, 2000);
setInterval(refreshJournal, 10000);
setInterval(refreshRecordings, 10000);
