// Evidence dialogs of the editor: the owner prompt that asks for the student's
// names before the first signed save, and the "Evidence of Authorship" dialog
// that shows whether the open document's evidence verifies and whether the
// authorship journal is being stored, under the locked owner's name. Both are
// in-page modal dialogs.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixStudentOwnerUI', {
    version: '1.0.0',
    needs: ['OrlixStudentOwner'],
    optional: ['OrlixEvidenceReport', 'OrlixI18n', 'OrlixAuthorshipJournal'],
    create({
      OrlixStudentOwner: owners, OrlixEvidenceReport: report, OrlixI18n: i18n, OrlixAuthorshipJournal: journalModule,
    }, global) {
      // The platform facade is installed after this module; it arrives with
      // the editor context.
      let platformFacade = null;
      const PROMPT_TEXTS = {
        en: {
          title: 'Sign this document',
          explain: 'Enter your first name and family name. They will be permanently locked to this .owrite document at its first signed save. Check spelling carefully.',
          first: 'First name',
          last: 'Family name',
          agree: 'I confirm these are my own details and understand I cannot change the name later.',
          cancel: 'Cancel',
          sign: 'Sign and save',
          invalid: 'Enter both names and confirm the declaration.',
          info: 'The signature detects later modifications, but entering a name alone does not independently verify identity.',
        },
        hr: {
          title: 'Potpis dokumenta',
          explain: 'Unesite ime i prezime. Pri prvom spremanju bit će trajno povezani s ovim .owrite dokumentom. Pažljivo provjerite pravopis.',
          first: 'Ime',
          last: 'Prezime',
          agree: 'Potvrđujem da su ovo moji podaci i da se ime i prezime više neće moći mijenjati.',
          cancel: 'Odustani',
          sign: 'Potpiši i spremi',
          invalid: 'Unesite ime i prezime te označite potvrdu.',
          info: 'Potpis otkriva naknadne izmjene, ali samo upisivanje imena ne potvrđuje identitet neovisnom provjerom.',
        },
        sl: {
          title: 'Podpis dokumenta',
          explain: 'Vnesite ime in priimek. Ob prvem shranjevanju bosta trajno povezana s to datoteko .owrite.',
          first: 'Ime',
          last: 'Priimek',
          agree: 'Potrjujem, da so to moji podatki in da jih pozneje ne morem spremeniti.',
          cancel: 'Prekliči',
          sign: 'Podpiši in shrani',
          invalid: 'Vnesite ime in priimek ter potrdite izjavo.',
          info: 'Podpis zazna spremembe, vendar sam vnos imena ni neodvisno preverjanje identitete.',
        },
      };

      const EVIDENCE_TEXTS = {
        en: {
          title: 'Evidence of Authorship',
          group: 'Authorship',
          close: 'Close',
          loading: 'Checking status…',
          signed: 'File signature: verified',
          unsigned: 'File signature: unsigned',
          invalid: 'File signature: verification failed',
          unknown: 'File signature: unavailable',
          saving: 'Authorship evidence: saved automatically',
          failed: 'Authorship evidence: storage or verification failed',
        },
        hr: {
          title: 'Dokaz o autorstvu',
          group: 'Autorstvo',
          close: 'Zatvori',
          loading: 'Provjera statusa…',
          signed: 'Potpis datoteke: provjeren',
          unsigned: 'Potpis datoteke: nije potpisana',
          invalid: 'Potpis datoteke: provjera nije uspjela',
          unknown: 'Potpis datoteke: nije dostupan',
          saving: 'Dokaz o autorstvu: automatski se sprema',
          failed: 'Dokaz o autorstvu: spremanje ili provjera nije uspjela',
        },
        sl: {
          title: 'Dokazilo o avtorstvu',
          group: 'Avtorstvo',
          close: 'Zapri',
          loading: 'Preverjanje stanja…',
          signed: 'Podpis datoteke: preverjen',
          unsigned: 'Podpis datoteke: ni podpisana',
          invalid: 'Podpis datoteke: preverjanje ni uspelo',
          unknown: 'Podpis datoteke: ni na voljo',
          saving: 'Dokazilo o avtorstvu: shranjuje se samodejno',
          failed: 'Dokazilo o avtorstvu: shranjevanje ali preverjanje ni uspelo',
        },
      };

      const BUTTON_SELECTOR = '#evidenceOfAuthorshipButton, [data-command="evidenceOfAuthorship"]';
      const CAPTION_SELECTOR = '[data-i18n="evidenceOfAuthorship"]';
      const GROUP_SELECTOR = '[data-i18n="evidenceGroup"]';
      const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), [tabindex]:not([tabindex="-1"])';
      let idCounter = 0;

      function doc() {
        return global.document || null;
      }

      function requireBody(operation) {
        const page = doc();
        if (!page || !page.body) throw new Error(`${operation} needs a page with a body.`);
        return page;
      }

      function nextId(stem) {
        idCounter += 1;
        return `orlix-${stem}-${idCounter}`;
      }

      function twoLetters(value) {
        return typeof value === 'string' && value.trim() !== '' ? value.trim().slice(0, 2).toLowerCase() : '';
      }

      function pick(table, code) {
        return Object.prototype.hasOwnProperty.call(table, code) ? table[code] : table.en;
      }

      // The prompt follows the loaded interface language, then the page's,
      // then the browser's.
      function promptLanguage() {
        const page = doc();
        const nav = global.navigator;
        return twoLetters(i18n && i18n.locale)
          || twoLetters(page && page.documentElement && page.documentElement.lang)
          || twoLetters(nav && nav.language);
      }

      function evidenceLanguage() {
        const page = doc();
        return twoLetters(page && page.documentElement && page.documentElement.lang);
      }

      function element(page, tag, attributes = {}, text) {
        const node = page.createElement(tag);
        for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
        if (text !== undefined) node.textContent = text;
        return node;
      }

      function focusables(container) {
        return Array.from(container.querySelectorAll(FOCUSABLE)).filter((node) => !node.hidden);
      }

      // Keeps Tab inside a modal: from outside it goes to the first control,
      // at either end it wraps around.
      function trapTab(event, dialog, first) {
        const page = doc();
        const active = page.activeElement;
        if (!active || !dialog.contains(active)) {
          event.preventDefault();
          first.focus();
          return;
        }
        const items = focusables(dialog);
        if (items.length === 0) return;
        if (!event.shiftKey && active === items[items.length - 1]) {
          event.preventDefault();
          items[0].focus();
        } else if (event.shiftKey && active === items[0]) {
          event.preventDefault();
          items[items.length - 1].focus();
        }
      }

      function restoreFocus(node) {
        if (node && typeof node.focus === 'function' && node.isConnected) node.focus();
      }

      // ---- Owner prompt -------------------------------------------------

      let pendingPrompt = null;

      function buildPrompt(page, texts) {
        const titleId = nextId('owner-title');
        const explainId = nextId('owner-explain');
        const backdrop = element(page, 'div', { class: 'orlix-evidence-backdrop', 'data-orlix-owner-prompt': '' });
        const dialog = element(page, 'div', {
          class: 'orlix-evidence-dialog orlix-owner-dialog', role: 'dialog', 'aria-modal': 'true',
          'aria-labelledby': titleId, 'aria-describedby': explainId,
        });
        const form = element(page, 'form', { class: 'orlix-owner-form', novalidate: '' });
        form.append(element(page, 'h2', { id: titleId, class: 'orlix-evidence-title' }, texts.title));
        form.append(element(page, 'p', { id: explainId, class: 'orlix-owner-explain' }, texts.explain));

        const field = (name, label) => {
          const id = nextId(`owner-${name}`);
          const wrap = element(page, 'div', { class: 'orlix-owner-field' });
          wrap.append(element(page, 'label', { for: id }, label));
          const input = element(page, 'input', {
            id, name, type: 'text', required: '', 'aria-required': 'true', maxlength: '80',
            autocomplete: 'off', autocapitalize: 'words', spellcheck: 'false',
          });
          wrap.append(input);
          form.append(wrap);
          return input;
        };
        const first = field('firstName', texts.first);
        const last = field('lastName', texts.last);

        const agreeId = nextId('owner-agree');
        const agreeRow = element(page, 'div', { class: 'orlix-owner-agree' });
        const agree = element(page, 'input', {
          id: agreeId, name: 'confirm', type: 'checkbox', required: '', 'aria-required': 'true',
        });
        agreeRow.append(agree, element(page, 'label', { for: agreeId }, texts.agree));
        form.append(agreeRow);

        const error = element(page, 'p', { class: 'orlix-owner-error', role: 'alert' });
        form.append(error);
        form.append(element(page, 'p', { class: 'orlix-owner-info' }, texts.info));

        const actions = element(page, 'div', { class: 'orlix-evidence-actions' });
        const cancel = element(page, 'button', { type: 'button', 'data-action': 'cancel' }, texts.cancel);
        const submit = element(page, 'button', { type: 'submit', class: 'orlix-evidence-primary' }, texts.sign);
        actions.append(cancel, submit);
        form.append(actions);

        dialog.append(form);
        backdrop.append(dialog);
        return { backdrop, dialog, form, first, last, agree, error, cancel };
      }

      function prompt() {
        if (pendingPrompt) return pendingPrompt.answer;
        const page = requireBody('The owner prompt');
        const texts = pick(PROMPT_TEXTS, promptLanguage());
        const parts = buildPrompt(page, texts);
        const returnFocus = page.activeElement;
        let settle;
        const answer = new Promise((resolve) => { settle = resolve; });

        const showError = (message) => {
          parts.error.textContent = message;
        };
        const finish = (value) => {
          page.removeEventListener('keydown', onKey, true);
          parts.backdrop.remove();
          pendingPrompt = null;
          restoreFocus(returnFocus);
          settle(value);
        };
        function onKey(event) {
          if (event.key === 'Escape') {
            event.preventDefault();
            event.stopPropagation();
            finish(null);
          } else if (event.key === 'Tab') {
            trapTab(event, parts.dialog, parts.first);
          }
        }
        parts.form.addEventListener('submit', (event) => {
          event.preventDefault();
          if (!parts.agree.checked) {
            showError(texts.invalid);
            return;
          }
          let cleaned;
          try {
            cleaned = owners.names({ firstName: parts.first.value, lastName: parts.last.value });
          } catch (failure) {
            showError(failure && failure.catalogKey && i18n && typeof i18n.tr === 'function'
              ? i18n.tr(failure.catalogKey, failure.message) : failure.message);
            return;
          }
          finish({ firstName: cleaned.firstName, lastName: cleaned.lastName });
        });
        parts.cancel.addEventListener('click', () => finish(null));
        page.addEventListener('keydown', onKey, true);
        page.body.append(parts.backdrop);
        parts.first.focus();
        pendingPrompt = { answer };
        return answer;
      }

      // ---- Evidence dialog ----------------------------------------------

      let evidenceDialog = null;
      let renderSequence = 0;

      function isObject(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      // The line about the file's signature, from the platform's answer.
      function signatureKey(answer) {
        if (!isObject(answer)) return 'unknown';
        const status = isObject(answer.verification) ? answer.verification.status : undefined;
        if (status === 'verified') return 'signed';
        if (status === 'modified') return 'invalid';
        if (answer.available === true && status !== 'unsigned') return 'unknown';
        return 'unsigned';
      }

      function storageKey(journalState, signature) {
        return journalState === 'ok' && signature !== 'invalid' ? 'saving' : 'failed';
      }

      function journalState() {
        const journal = journalModule;
        if (!journal || typeof journal.status !== 'function') return null;
        try {
          return journal.status();
        } catch (failure) {
          return null;
        }
      }

      async function fetchEvidence() {
        const platform = platformFacade;
        const desktop = global.orlixDesktop;
        let source = null;
        if (platform && platform.api && typeof platform.api.getCurrentEvidence === 'function') source = platform.api;
        else if (desktop && typeof desktop.getCurrentEvidence === 'function') source = desktop;
        if (!source) return null;
        try {
          const answer = await source.getCurrentEvidence();
          return isObject(answer) ? answer : null;
        } catch (failure) {
          return null;
        }
      }

      // The locked student owner's full name, or "" when the evidence names none.
      function ownerName(answer) {
        const authorship = isObject(answer) && isObject(answer.authorship) ? answer.authorship : null;
        const owner = authorship && isObject(authorship.studentOwner) ? authorship.studentOwner : null;
        return owner && typeof owner.fullName === 'string' ? owner.fullName.trim() : '';
      }

      function showOwner(name) {
        if (!evidenceDialog) return;
        evidenceDialog.owner.textContent = name;
        evidenceDialog.owner.hidden = name === '';
      }

      function writeLines(lines) {
        if (!evidenceDialog) return;
        const page = doc();
        const body = evidenceDialog.body;
        body.replaceChildren(...lines.map((text) => element(page, 'p', { class: 'orlix-evidence-line' }, text)));
      }

      async function render() {
        if (!evidenceDialog) return;
        renderSequence += 1;
        const mine = renderSequence;
        writeLines([pick(EVIDENCE_TEXTS, evidenceLanguage()).loading]);
        showOwner('');
        const answer = await fetchEvidence();
        if (!evidenceDialog || mine !== renderSequence) return;
        const texts = pick(EVIDENCE_TEXTS, evidenceLanguage());
        const signature = signatureKey(answer);
        writeLines([texts[signature], texts[storageKey(journalState(), signature)]]);
        showOwner(ownerName(answer));
        writeReport(answer);
      }

      // What the record proves, below the signature and storage lines: the
      // facts, then the timeline; for a document without a record, what will
      // be recorded and when it is sealed.
      function writeReport(answer) {
        if (!evidenceDialog || !report) return;
        const page = doc();
        const body = evidenceDialog.body;
        const section = element(page, 'div', { class: 'orlix-evidence-report' });
        const record = isObject(answer) && answer.available === true && isObject(answer.authorship)
          ? answer.authorship : null;
        if (!record) {
          if (isObject(answer) && answer.available === false) {
            section.append(element(page, 'p', { class: 'orlix-evidence-line', 'data-report': 'evidenceReportUnsaved' },
              report.unsavedText()));
            body.append(section);
          }
          return;
        }
        const locale = evidenceLanguage() || 'en';
        const summary = report.summarize(record, {
          contentWords: Number.isFinite(answer.contentWords) ? answer.contentWords : undefined,
          recordBytes: Number.isFinite(answer.recordBytes) ? answer.recordBytes : undefined,
        });
        for (const line of report.lines(summary, locale)) {
          section.append(element(page, 'p', {
            class: `orlix-evidence-line${line.warn ? ' orlix-evidence-warning' : ''}`, 'data-report': line.key,
          }, line.text));
        }
        section.append(report.timeline(page, record, { locale }));
        body.append(section);
      }

      function applyDialogTexts() {
        if (!evidenceDialog) return;
        const texts = pick(EVIDENCE_TEXTS, evidenceLanguage());
        evidenceDialog.title.textContent = texts.title;
        evidenceDialog.closeButton.setAttribute('aria-label', texts.close);
        evidenceDialog.closeButton.setAttribute('title', texts.close);
      }

      function buildEvidenceDialog(page) {
        const titleId = nextId('evidence-title');
        const backdrop = element(page, 'div', { class: 'orlix-evidence-backdrop', 'data-orlix-evidence-dialog': '' });
        const dialog = element(page, 'div', {
          class: 'orlix-evidence-dialog orlix-authorship-dialog', role: 'dialog', 'aria-modal': 'true',
          'aria-labelledby': titleId,
        });
        const head = element(page, 'div', { class: 'orlix-evidence-head' });
        const title = element(page, 'h2', { id: titleId, class: 'orlix-evidence-title' });
        const closeButton = element(page, 'button', { type: 'button', class: 'orlix-evidence-close' }, '×');
        head.append(title, closeButton);
        const owner = element(page, 'p', { class: 'orlix-evidence-owner' });
        owner.hidden = true;
        const body = element(page, 'div', { class: 'orlix-evidence-body', 'aria-live': 'polite' });
        dialog.append(head, owner, body);
        backdrop.append(dialog);
        return { backdrop, dialog, title, closeButton, owner, body };
      }

      function open() {
        const page = requireBody('The evidence dialog');
        if (evidenceDialog) {
          evidenceDialog.closeButton.focus();
          return render();
        }
        const parts = buildEvidenceDialog(page);
        let pressedOutside = false;
        const outside = (event) => {
          const box = parts.dialog.getBoundingClientRect();
          return event.clientX < box.left || event.clientX > box.right
            || event.clientY < box.top || event.clientY > box.bottom;
        };
        parts.backdrop.addEventListener('pointerdown', (event) => {
          pressedOutside = event.target === parts.backdrop && outside(event);
        });
        parts.backdrop.addEventListener('click', (event) => {
          const wasOutside = pressedOutside;
          pressedOutside = false;
          if (wasOutside && event.target === parts.backdrop && outside(event)) close();
        });
        parts.closeButton.addEventListener('click', () => close());
        const onKey = (event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            event.stopPropagation();
            close();
          } else if (event.key === 'Tab') {
            trapTab(event, parts.dialog, parts.closeButton);
          }
        };
        page.addEventListener('keydown', onKey, true);
        // The page behind keeps its selection: without this, keys typed
        // while the dialog is open would still reach the document.
        const behind = Array.from(page.querySelectorAll('body > header, body > main, body > footer'))
          .filter((element) => !element.inert);
        for (const element of behind) element.inert = true;
        evidenceDialog = { ...parts, onKey, behind, returnFocus: page.activeElement };
        applyDialogTexts();
        page.body.append(parts.backdrop);
        parts.closeButton.focus();
        return render();
      }

      function close() {
        if (!evidenceDialog) return;
        const page = doc();
        const { backdrop, onKey, behind, returnFocus } = evidenceDialog;
        evidenceDialog = null;
        renderSequence += 1;
        if (page) page.removeEventListener('keydown', onKey, true);
        for (const element of behind) element.inert = false;
        backdrop.remove();
        restoreFocus(returnFocus);
      }

      // Ribbon caption and group label, in the page's language; the open
      // dialog follows along.
      function refreshText() {
        const page = doc();
        if (!page) return;
        const texts = pick(EVIDENCE_TEXTS, evidenceLanguage());
        const captions = Array.from(page.querySelectorAll(CAPTION_SELECTOR));
        if (captions.length === 0) {
          for (const button of page.querySelectorAll(BUTTON_SELECTOR)) {
            if (button.children.length === 0) captions.push(button);
          }
        }
        for (const caption of captions) caption.textContent = texts.title;
        for (const label of page.querySelectorAll(GROUP_SELECTOR)) label.textContent = texts.group;
        if (evidenceDialog) {
          applyDialogTexts();
          render();
        }
      }

      function wirePage() {
        const page = doc();
        if (!page || typeof page.addEventListener !== 'function') return;
        if (typeof global.addEventListener === 'function') {
          global.addEventListener('orlix:locale-changed', () => refreshText());
          global.addEventListener('orlix:authorship-journal-change', () => {
            if (evidenceDialog) render();
          });
        }
        if (page.readyState === 'loading') page.addEventListener('DOMContentLoaded', () => refreshText(), { once: true });
        else refreshText();
      }

      wirePage();

      function mount(editor) {
        if (!editor || typeof editor.platform !== 'function') throw new TypeError('The evidence dialog needs the editor context.');
        platformFacade = editor.platform();
        return true;
      }

      return { mount, prompt, open, close, refreshText };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
