/*
 * Database schema of the point of sale (Firebird 3, dialect 3).
 *
 * The database is created with DEFAULT CHARACTER SET WIN1252 (binary collation,
 * so codes and passwords compare case-sensitively); scripts/create-db does it.
 * This file is the one source of the schema: the demo database and every test
 * database are made from it.
 *
 * Conventions
 *   - Codes are integers named CODIGO; a column that points to another table
 *     is named after it (CLIENTE, GARCON, PRODUTO, CAIXA, PEDIDO, FORMA...).
 *     There are no foreign keys: the sales floor uses code 0 for "no waiter",
 *     "no client" and "no supplier".
 *   - Flags are one letter, 'S' or 'N'.
 *   - Money is NUMERIC(15,2), quantities NUMERIC(15,3), percentages
 *     NUMERIC(15,4) holding the percent value (10 means 10 %).
 *   - Dates and times are separate DATE and TIME columns.
 *   - Tables written with a positional INSERT (no column list) keep their
 *     column order: pedido, pagcaixa, perdas, nfce_itens, NFCE_PAGCAIXA,
 *     nfce_impressao (and NFCE up to ICMSTOTNAC).
 *   - Codes the database fills come from a generator and a before-insert
 *     trigger that acts only when the code arrives NULL (or 0 where the
 *     program writes 0 on purpose).
 */

/* ------------------------------------------------------------------------ */
/* Domains                                                                  */
/* ------------------------------------------------------------------------ */

CREATE DOMAIN D_MONEY AS NUMERIC(15,2);
CREATE DOMAIN D_QTY AS NUMERIC(15,3);
CREATE DOMAIN D_PERCENT AS NUMERIC(15,4);
CREATE DOMAIN D_FLAG AS CHAR(1);

/* ------------------------------------------------------------------------ */
/* Generators                                                               */
/* ------------------------------------------------------------------------ */

-- Order numbers: the close-out takes GEN_ID(COD_PEDIDO, 1) before writing.
CREATE GENERATOR COD_PEDIDO;
CREATE GENERATOR GEN_PEDIDOTEMP;
CREATE GENERATOR GEN_ITENSPEDIDO;
CREATE GENERATOR GEN_PEDIDOSCANC;
CREATE GENERATOR GEN_VENDAEXCLUIDA;
CREATE GENERATOR GEN_PONTOS_PENDENTES;
CREATE GENERATOR GEN_IMPRESSAO;
CREATE GENERATOR GEN_PREFECHAMENTO;
CREATE GENERATOR GEN_NFCE_IMPRESSAO;
-- Row codes of NFCE and nfce_itens: terminals issuing at once never share one.
CREATE GENERATOR GEN_NFCE;
CREATE GENERATOR GEN_NFCE_ITENS;
CREATE GENERATOR GEN_ENTRADA;
CREATE GENERATOR GEN_GRAVACOES_APP;

/* ------------------------------------------------------------------------ */
/* Settings row                                                             */
/* ------------------------------------------------------------------------ */

-- Exactly one row, CODIGO = 1. SENHAMASTER and SENHACOUVERT hold password
-- hashes in the form described at table usuarios.
CREATE TABLE configuracao (
  CODIGO                 INTEGER NOT NULL,
  EMPRESA                VARCHAR(60),
  FANTASIA               VARCHAR(60),
  CNPJ                   VARCHAR(18),
  IE                     VARCHAR(20),
  ENDERECO               VARCHAR(60),
  NUMERO                 VARCHAR(10),
  COMPLEMENTO            VARCHAR(80),
  BAIRRO                 VARCHAR(50),
  CIDADE                 VARCHAR(50),
  CODCIDADE              VARCHAR(7),
  UF                     CHAR(2),
  CEP                    INTEGER,
  TELEFONE               VARCHAR(20),
  LOGOTIPO               BLOB SUB_TYPE 0,
  -- sales floor
  SERVICO                D_PERCENT DEFAULT 0,
  COBRARSERVICO          D_FLAG DEFAULT 'N',
  COUVERT                D_FLAG DEFAULT 'N',
  VCOUVERT               D_MONEY DEFAULT 0,
  SENHAMASTER            VARCHAR(120),
  SENHACOUVERT           VARCHAR(120),
  PEDISENHACOUVERT       D_FLAG DEFAULT 'N',
  IMPCAIXA               D_FLAG DEFAULT 'N',
  TABLETPF               D_FLAG DEFAULT 'S',
  MEI                    D_FLAG DEFAULT 'N',
  -- tax regime and NFC-e
  CRT                    INTEGER,
  ALIQUOTA_SIMPLES       D_PERCENT DEFAULT 0,
  GERAL_NFCE             INTEGER DEFAULT 0,
  GERAL_LOTE             INTEGER DEFAULT 0,
  GERAL_SERIE            INTEGER DEFAULT 1,
  GERAL_ATUXML           D_FLAG,
  GERAL_EXIBIRERROSHEMA  D_FLAG,
  GERAL_MODELODF         INTEGER,
  GERAL_VERSAODF         INTEGER,
  GERAL_IDTOKEN          VARCHAR(6),
  GERAL_TOKEN            VARCHAR(60),
  GERAL_DIRSALVAR        VARCHAR(200),
  GERAL_DIRSCHEMAS       VARCHAR(200),
  WS_UF                  CHAR(2),
  WS_AMBIENTE            INTEGER DEFAULT 2,
  WS_VISUALIZAR          D_FLAG,
  WSSSL                  INTEGER DEFAULT 5,
  CERT_SSLLIB            INTEGER,
  CERT_CRYPTLIB          INTEGER,
  CERT_HTTPLIB           INTEGER,
  CERT_XMLSIGNLIB        INTEGER,
  CERT_CAMINHO           VARCHAR(200),
  CERT_SENHA             VARCHAR(20),
  CERT_SERIE             VARCHAR(100),
  PROXY_HOST             VARCHAR(100),
  PROXY_PORTA            VARCHAR(10),
  PROXY_USER             VARCHAR(30),
  PROXY_SENHA            VARCHAR(30),
  ARQ_SALVAR             D_FLAG,
  ARQ_PASTAMENSAL        D_FLAG,
  ARQ_ADDLITERAL         D_FLAG,
  ARQ_EMISSAOPATCHNFE    D_FLAG,
  ARQ_SALVARPATCHEVENTO  D_FLAG,
  ARQ_SEPARARCNPJ        D_FLAG,
  ARQ_SEPARARMODELO      D_FLAG,
  ARQ_DIRNFE             VARCHAR(200),
  ARQ_DIRCANCELADAS      VARCHAR(200),
  ARQ_DIRINUTILIZADAS    VARCHAR(200),
  ARQ_DIRDEPC            VARCHAR(200),
  ARQ_DIRCCE             VARCHAR(200),
  ARQ_DIREVENTO          VARCHAR(200),
  DANFE_TIPO             INTEGER,
  DANFE_LOGO             VARCHAR(200),
  DANFE_COPIAS           INTEGER DEFAULT 1,
  -- e-mail of NFC-e files
  SMTPHOST               VARCHAR(150),
  SMTPPORTA              VARCHAR(10),
  SMTPUSER               VARCHAR(80),
  SMTPSENHA              VARCHAR(30),
  SMTPASSUNTO            VARCHAR(150),
  SMTPSEGURO             D_FLAG,
  SMTPMENSAGEM           BLOB SUB_TYPE TEXT,
  SMTPTLS                D_FLAG,
  SMTPEMAIL              VARCHAR(100),
  -- account of the bulk e-mail of NFC-e files
  MAIL_HOST              VARCHAR(100),
  MAIL_PORTA             VARCHAR(10),
  MAIL_USER              VARCHAR(30),
  MAIL_SENHA             VARCHAR(30),
  MAIL_ASSUNTO           VARCHAR(80),
  MAIL_SSL               D_FLAG,
  -- options of the settings form
  ESTOQUE                D_FLAG DEFAULT 'N',
  MENSAGEM               VARCHAR(30),
  CUPONTELA              D_FLAG DEFAULT 'N',
  ABREMESA               D_FLAG DEFAULT 'S',
  MSNSERVICO             VARCHAR(15),
  BANCO                  VARCHAR(100),
  IMPCANCELAMENTO        D_FLAG DEFAULT 'N',
  ATIVAPROMO             D_FLAG DEFAULT 'N',
  PROMOCAO               INTEGER DEFAULT 1,
  VISITAS                INTEGER DEFAULT 0,
  DESCPROMO              D_MONEY DEFAULT 0,
  PONTOVALOR             D_MONEY DEFAULT 0,
  LIMITEPONTOS           INTEGER DEFAULT 0,
  FORMAPAGTO             INTEGER,
  URLIBPT                VARCHAR(250),          -- HTTPS address of the approximate-tax table (CSV)
  MAIL_EMAIL             VARCHAR(100),          -- sender address of the bulk e-mail account
  CONSTRAINT PK_CONFIGURACAO PRIMARY KEY (CODIGO)
);

/* ------------------------------------------------------------------------ */
/* Registrations                                                            */
/* ------------------------------------------------------------------------ */

/*
 * Users. SENHA holds a salted PBKDF2-HMAC-SHA256 hash written as
 *   pbkdf2$<iterations>$<salt>$<hash>
 * with the iterations in decimal (100000), the salt (16 random bytes) and the
 * hash (32 bytes) in lowercase hexadecimal, for example
 *   pbkdf2$100000$00112233445566778899aabbccddeeff$<64 hex digits>
 * The same form is used by garcon.SENHA and configuracao.SENHAMASTER and
 * SENHACOUVERT.
 */
CREATE TABLE usuarios (
  CODIGO         INTEGER NOT NULL,
  LOGIN          VARCHAR(15) NOT NULL,
  SENHA          VARCHAR(120) NOT NULL,
  ESTOQUE        D_FLAG DEFAULT 'N',
  VENDAS         D_FLAG DEFAULT 'N',
  CLIENTES       D_FLAG DEFAULT 'N',
  GARCON         D_FLAG DEFAULT 'N',
  PRODUTOS       D_FLAG DEFAULT 'N',
  CONFIGURACAO   D_FLAG DEFAULT 'N',
  IMPRESSORAS    D_FLAG DEFAULT 'N',
  USUARIOS       D_FLAG DEFAULT 'N',
  MASTER         D_FLAG DEFAULT 'N',
  OPERACIONAL    D_FLAG DEFAULT 'N',
  PEDIDOS        D_FLAG DEFAULT 'N',
  CANCPEDIDOS    D_FLAG DEFAULT 'N',
  CONVENIOS      D_FLAG DEFAULT 'N',
  FPAGAMENTOS    D_FLAG DEFAULT 'N',
  GRUPOS         D_FLAG DEFAULT 'N',
  ACABAMENTO     D_FLAG DEFAULT 'N',
  PEDIDORAPIDO   D_FLAG DEFAULT 'N',
  ENTRASAICAIXA  D_FLAG DEFAULT 'N',
  CONSTRAINT PK_USUARIOS PRIMARY KEY (CODIGO),
  CONSTRAINT UQ_USUARIOS_LOGIN UNIQUE (LOGIN)
);

CREATE TABLE grupos (
  CODIGO  INTEGER NOT NULL,
  NOME    VARCHAR(60) NOT NULL,
  FOTO    BLOB SUB_TYPE 0,
  CONSTRAINT PK_GRUPOS PRIMARY KEY (CODIGO)
);

-- Priced extras a line of a product of the group may carry.
CREATE TABLE complementos (
  CODIGO     INTEGER NOT NULL,
  GRUPO      INTEGER NOT NULL,
  DESCRICAO  VARCHAR(100) NOT NULL,
  VALOR      D_MONEY DEFAULT 0,
  ATIVO      D_FLAG DEFAULT 'S',
  CONSTRAINT PK_COMPLEMENTOS PRIMARY KEY (CODIGO),
  CONSTRAINT CK_COMPLEMENTOS_VALOR CHECK (VALOR >= 0)
);
CREATE INDEX IX_COMPLEMENTOS_GRUPO ON complementos (GRUPO);

-- NCM is kept as text so that a leading zero survives.
CREATE TABLE produtos (
  CODIGO          INTEGER NOT NULL,
  BARRAS          VARCHAR(13),
  NOME            VARCHAR(60) NOT NULL,
  CUPOM           VARCHAR(15),
  IMPRESSORA      INTEGER,
  CALCULOSERVICO  D_FLAG DEFAULT 'S',
  PATENDENTE      D_PERCENT DEFAULT 0,
  ALTERAVALOR     D_FLAG DEFAULT 'N',
  GRUPO           INTEGER,
  PESADO          D_FLAG DEFAULT 'N',
  FORNECEDOR      INTEGER,
  FOTO            BLOB SUB_TYPE 0,
  TABLET          INTEGER DEFAULT 0,
  NCM             VARCHAR(8),
  EX              INTEGER,
  CUSTO           D_MONEY DEFAULT 0,
  VENDA           D_MONEY DEFAULT 0,
  ESTOQUE         D_QTY DEFAULT 0,
  PGARCON         D_PERCENT DEFAULT 0,
  MINIMO          D_QTY DEFAULT 0,
  IDEAL           D_QTY DEFAULT 0,
  MAXIMO          D_QTY DEFAULT 0,
  CARGA           D_PERCENT DEFAULT 0,
  LUCRO           D_PERCENT DEFAULT 0,
  UND             VARCHAR(6),
  IPFEDERAL       NUMERIC(15,2) DEFAULT 0,
  IPESTADUAL      NUMERIC(15,2) DEFAULT 0,
  IPMUNICIPAL     NUMERIC(15,2) DEFAULT 0,
  IPINPORTADO     NUMERIC(15,2) DEFAULT 0,
  IPFONTE         VARCHAR(100),
  CSTICMS         VARCHAR(2),
  CSTIPI          VARCHAR(2),
  CSTPIS          VARCHAR(2),
  CSTCOFINS       VARCHAR(2),
  ICMS            NUMERIC(15,2) DEFAULT 0,
  IPI             NUMERIC(15,2) DEFAULT 0,
  PIS             NUMERIC(15,2) DEFAULT 0,
  COFINS          NUMERIC(15,2) DEFAULT 0,
  RDBC            NUMERIC(15,2) DEFAULT 0,
  PROD_ORIG       CHAR(1),
  CST             VARCHAR(3),
  CSOSN           VARCHAR(3),
  CEST            VARCHAR(10),
  CFOP            VARCHAR(4),
  OBS             D_FLAG DEFAULT 'S',
  TIPOPIZZA       D_FLAG DEFAULT 'N',
  PIZZAB          D_MONEY DEFAULT 0,
  PIZZAP          D_MONEY DEFAULT 0,
  PIZZAM          D_MONEY DEFAULT 0,
  PIZZAG          D_MONEY DEFAULT 0,
  PIZZAGG         D_MONEY DEFAULT 0,
  ATIVO           D_FLAG DEFAULT 'S',
  CONSTRAINT PK_PRODUTOS PRIMARY KEY (CODIGO),
  CONSTRAINT CK_PRODUTOS_PRECOS CHECK (CUSTO >= 0 AND VENDA >= 0 AND PIZZAB >= 0 AND PIZZAP >= 0
    AND PIZZAM >= 0 AND PIZZAG >= 0 AND PIZZAGG >= 0),
  CONSTRAINT CK_PRODUTOS_COMISSOES CHECK (PGARCON BETWEEN 0 AND 100 AND PATENDENTE BETWEEN 0 AND 100)
);
CREATE INDEX IX_PRODUTOS_GRUPO ON produtos (GRUPO);
CREATE INDEX IX_PRODUTOS_BARRAS ON produtos (BARRAS);

-- Items of a combo or kit: selling PRODUTO moves the stock of each CODITEM.
CREATE TABLE it_combo (
  UUID     VARCHAR(36) NOT NULL,
  PRODUTO  INTEGER NOT NULL,
  CODITEM  INTEGER NOT NULL,
  QTDE     D_QTY DEFAULT 1,
  CONSTRAINT PK_IT_COMBO PRIMARY KEY (UUID)
);
CREATE INDEX IX_IT_COMBO_PRODUTO ON it_combo (PRODUTO);

-- TIPO 1 consumption sheet, 2 loyalty card. New codes come from GEN_CLIENTES,
-- so they are unique across the types as well.
CREATE TABLE clientes (
  CODIGO             INTEGER NOT NULL,
  CADASTRO           DATE,
  NOME               VARCHAR(60) NOT NULL,
  PESSOA             D_FLAG DEFAULT 'F',
  CEP                VARCHAR(10),
  SOCIO              VARCHAR(20),
  CONVENIO           INTEGER,
  CPFCNPJ            VARCHAR(18),
  ENDERECO           VARCHAR(60),
  BAIRRO             VARCHAR(50),
  CIDADE             VARCHAR(50),
  UF                 CHAR(2),
  FOTO               BLOB SUB_TYPE 0,
  ULTVISITA          DATE,
  TELEFONES          VARCHAR(30),
  RG                 VARCHAR(20),
  PERIMETRO          VARCHAR(80),
  REFERENCIAS        VARCHAR(80),
  TIPO               INTEGER DEFAULT 1 NOT NULL,
  BLOQUEIO           D_FLAG DEFAULT 'S',
  SENHA              VARCHAR(10),
  PONTOS             INTEGER DEFAULT 0,
  VISITAS            INTEGER DEFAULT 0,
  DATARESGATE        DATE,
  PONTOSRESGATE      INTEGER DEFAULT 0,
  VISITASRESGATADAS  INTEGER DEFAULT 0,
  ATIVARPROMOCAO     D_FLAG DEFAULT 'N',
  LIMITE             D_MONEY DEFAULT 0,
  SALARIO            D_MONEY DEFAULT 0,
  SALDO              D_MONEY DEFAULT 0,
  CONSUMO            D_MONEY DEFAULT 0,
  DESCONTO           D_PERCENT DEFAULT 0,
  CONSTRAINT PK_CLIENTES PRIMARY KEY (TIPO, CODIGO)
);
CREATE INDEX IX_CLIENTES_CODIGO ON clientes (CODIGO);

CREATE TABLE convenios (
  CODIGO      INTEGER NOT NULL,
  CADASTRO    DATE,
  NOME        VARCHAR(60) NOT NULL,
  DIAPAGTO    INTEGER DEFAULT 5,
  CNPJ        VARCHAR(18),
  ENDERECO    VARCHAR(60),
  BAIRRO      VARCHAR(50),
  CIDADE      VARCHAR(50),
  UF          CHAR(2),
  CEP         VARCHAR(10),
  TELEFONES   VARCHAR(30),
  CONTATO     VARCHAR(40),
  CARGO       VARCHAR(40),
  TELCONTATO  VARCHAR(30),
  CONSTRAINT PK_CONVENIOS PRIMARY KEY (CODIGO)
);

-- CPFCNPG is stored with its punctuation.
CREATE TABLE fornecedores (
  CODIGO        INTEGER NOT NULL,
  NOME          VARCHAR(60) NOT NULL,
  PESSOA        D_FLAG,
  CPFCNPG       VARCHAR(18),
  ENDERECO      VARCHAR(60),
  BAIRRO        VARCHAR(50),
  CIDADE        VARCHAR(50),
  UF            CHAR(2),
  CEP           VARCHAR(10),
  TELEFONE      VARCHAR(30),
  EMAIL         VARCHAR(150),
  CONTATO       VARCHAR(30),
  CARGO         VARCHAR(30),
  TELCONTATO    VARCHAR(30),
  EMAILCONTATO  VARCHAR(150),
  CONSTRAINT PK_FORNECEDORES PRIMARY KEY (CODIGO)
);

-- Waiters; SENHA is the password of the waiters' app (hash, see usuarios).
CREATE TABLE garcon (
  CODIGO     INTEGER NOT NULL,
  NOME       VARCHAR(60) NOT NULL,
  TELEFONES  VARCHAR(30),
  DATACAD    DATE,
  SENHA      VARCHAR(120),
  FOTO       BLOB SUB_TYPE 0,
  COMISSAO   D_PERCENT DEFAULT 0,
  CONSTRAINT PK_GARCON PRIMARY KEY (CODIGO),
  CONSTRAINT CK_GARCON_COMISSAO CHECK (COMISSAO BETWEEN 0 AND 100)
);

/*
 * Payment forms. TIPO 1 is a discount form (it pays at most DESCONTO percent
 * of the order); NFCE 'S' makes the close-out issue an NFC-e; FPAG_NFCE is a
 * code of fpag_nfce (empty or '90': the payment stays out of the NFC-e).
 */
CREATE TABLE formapagto (
  CODIGO     INTEGER NOT NULL,
  DESCRICAO  VARCHAR(40),
  TIPO       INTEGER DEFAULT 0 NOT NULL,
  VEZES      INTEGER DEFAULT 1,
  DESCONTO   D_PERCENT DEFAULT 0,
  SENHA      D_FLAG DEFAULT 'N',
  FOTO       BLOB SUB_TYPE 0,
  NFCE       D_FLAG DEFAULT 'N',
  FPAG_NFCE  VARCHAR(2),
  CONSTRAINT PK_FORMAPAGTO PRIMARY KEY (CODIGO)
);

-- Finishing notes of a line.
CREATE TABLE acabamento (
  CODIGO     INTEGER NOT NULL,
  DESCRICAO  VARCHAR(60) NOT NULL,
  CONSTRAINT PK_ACABAMENTO PRIMARY KEY (CODIGO)
);

-- Thermal printers; CAIXA 'S' marks the cashier printer.
CREATE TABLE impressoras (
  CODIGO      INTEGER NOT NULL,
  NOME        VARCHAR(60) NOT NULL,
  PORTA       VARCHAR(50),
  COLUNAS     INTEGER DEFAULT 44,
  LINHAS      INTEGER DEFAULT 3,
  FABRICANTE  VARCHAR(20),
  LOCAL       VARCHAR(100),
  VELOCIDADE  VARCHAR(6),
  CAIXA       D_FLAG DEFAULT 'N',
  MODELO      INTEGER DEFAULT 0,
  GUILHOTINA  D_FLAG DEFAULT 'N',
  GAVETA      D_FLAG DEFAULT 'N',
  VIAS        INTEGER DEFAULT 1,
  CONSTRAINT PK_IMPRESSORAS PRIMARY KEY (CODIGO)
);

-- Tax profiles copied into products.
CREATE TABLE fiscal (
  CODIGO       INTEGER NOT NULL,
  DESCRICAO    VARCHAR(80),
  NCM          VARCHAR(8),
  UNIDADE      VARCHAR(6),
  EX           INTEGER,
  IPFEDERAL    NUMERIC(15,2) DEFAULT 0,
  IPESTADUAL   NUMERIC(15,2) DEFAULT 0,
  IPMUNICIPAL  NUMERIC(15,2) DEFAULT 0,
  IPIMPORTADO  NUMERIC(15,2) DEFAULT 0,
  IPFONTE      VARCHAR(100),
  PROD_ORIG    CHAR(1),
  CEST         VARCHAR(10),
  CFOP         VARCHAR(4),
  CSTICMS      VARCHAR(2),
  ICMS         NUMERIC(15,2) DEFAULT 0,
  RDBC         NUMERIC(15,2) DEFAULT 0,
  CSTPIS       VARCHAR(2),
  CSTCOFINS    VARCHAR(2),
  PIS          NUMERIC(15,2) DEFAULT 0,
  COFINS       NUMERIC(15,2) DEFAULT 0,
  CSTIPI       VARCHAR(2),
  IPI          NUMERIC(15,2) DEFAULT 0,
  CSOSN        VARCHAR(3),
  CST          VARCHAR(3),
  CONSTRAINT PK_FISCAL PRIMARY KEY (CODIGO)
);

/* ------------------------------------------------------------------------ */
/* Cash register and sales floor                                            */
/* ------------------------------------------------------------------------ */

-- One row per opening; SIT 'A' open, 'F' closed.
CREATE TABLE caixa (
  CODIGO          INTEGER NOT NULL,
  DATAABERTURA    DATE,
  HORAABERTURA    TIME,
  OPERADOR        INTEGER,
  DATAFECHAMENTO  DATE,
  HORAFECHAMENTO  TIME,
  SIT             D_FLAG DEFAULT 'A',
  SUPRIMENTO      D_MONEY DEFAULT 0,
  TOTAL           D_MONEY DEFAULT 0,
  CONSTRAINT PK_CAIXA PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_CAIXA_SIT ON caixa (SIT);
-- At most one open register: an open row indexes 1, any other NULL, and
-- NULLs never clash in a unique index.
CREATE UNIQUE INDEX UX_CAIXA_UM_ABERTO ON caixa COMPUTED BY (CASE WHEN SIT = 'A' THEN 1 END);

-- Supplies (TIPO 'E') and withdrawals (TIPO 'S') of a register.
CREATE TABLE sangria (
  CODIGO     INTEGER NOT NULL,
  CAIXA      INTEGER NOT NULL,
  DATA       DATE,
  HORA       TIME,
  FORMA      INTEGER,
  DESCRICAO  VARCHAR(100),
  TIPO       D_FLAG,
  VALOR      D_MONEY DEFAULT 0,
  USUARIO    INTEGER,
  CONSTRAINT PK_SANGRIA PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_SANGRIA_CAIXA ON sangria (CAIXA);

/*
 * Open lines of every tab. Writers give CLIENTE, GARCON, PRODUTO, QUANTIDADE,
 * MESA, PESSOAS, OBS and ACRESCIMO (value added to each unit by complements);
 * the trigger fills the rest. Deleting a line whose CANCELAMENTO is not 'N'
 * records it in pedidoscanc; the close-out and the register closing set 'N'
 * before they delete.
 */
CREATE TABLE pedidotemp (
  CODIGO        INTEGER NOT NULL,
  DATA          DATE,
  HORA          TIME,
  CLIENTE       INTEGER NOT NULL,
  GARCON        INTEGER,
  PRODUTO       INTEGER NOT NULL,
  PUNITARIO     D_MONEY,
  QUANTIDADE    D_QTY,
  PTOTAL        D_MONEY,
  MESA          INTEGER,
  CAIXA         INTEGER,
  ACABAMENTO    INTEGER,
  CANCELAMENTO  D_FLAG,
  PESSOAS       INTEGER,
  OBS           VARCHAR(255),
  ACRESCIMO     D_MONEY,
  DESCONTO      D_MONEY,
  LANCAMENTO    VARCHAR(36),
  CONSTRAINT PK_PEDIDOTEMP PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_PEDIDOTEMP_CLIENTE ON pedidotemp (CLIENTE);
-- A line booked by a terminal carries the identity the terminal gave it
-- before its first attempt; a second attempt finds it here (or in the
-- closed order's lines) instead of booking the line again. Lines of other
-- writers leave it empty.
CREATE UNIQUE INDEX UQ_PEDIDOTEMP_LANCAMENTO ON pedidotemp (LANCAMENTO);

-- A closed order; written whole in this column order.
CREATE TABLE pedido (
  CODIGO    INTEGER NOT NULL,
  DATA      DATE,
  HORA      TIME,
  CLIENTE   INTEGER,
  TOTAL     D_MONEY,
  DESCPERC  D_PERCENT,
  DESCONTO  D_MONEY,
  APAGAR    D_MONEY,
  PAGO      D_MONEY,
  TROCO     D_MONEY,
  CAIXA     INTEGER,
  SERVICO   D_MONEY,
  COUVERT   D_MONEY,
  PESSOAS   INTEGER,
  CONSTRAINT PK_PEDIDO PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_PEDIDO_CAIXA ON pedido (CAIXA);
CREATE INDEX IX_PEDIDO_DATA ON pedido (DATA);

/*
 * Lines of a closed order. The close-out writes CODIGO 0 and PGARCON 0: the
 * trigger gives the line its code and the waiter's commission percent.
 */
CREATE TABLE itenspedido (
  CODIGO      INTEGER NOT NULL,
  DATA        DATE,
  HORA        TIME,
  PRODUTO     INTEGER,
  PUNITARIO   D_MONEY,
  QUANTIDADE  D_QTY,
  ACRESCIMO   D_MONEY,
  PTOTAL      D_MONEY,
  GARCON      INTEGER,
  PEDIDO      INTEGER NOT NULL,
  ACABAMENTO  INTEGER,
  PGARCON     D_PERCENT,
  OBS         VARCHAR(255),
  DESCONTO    D_MONEY,
  LANCAMENTO  VARCHAR(36),
  CONSTRAINT PK_ITENSPEDIDO PRIMARY KEY (CODIGO)
);
-- The booking identity of the open line the closed line came from.
CREATE UNIQUE INDEX UQ_ITENSPEDIDO_LANCAMENTO ON itenspedido (LANCAMENTO);
CREATE INDEX IX_ITENSPEDIDO_PEDIDO ON itenspedido (PEDIDO);
CREATE INDEX IX_ITENSPEDIDO_PRODUTO ON itenspedido (PRODUTO);
CREATE INDEX IX_ITENSPEDIDO_DATA ON itenspedido (DATA);

-- One row per payment of an order (FORMA 0: loyalty points).
CREATE TABLE pagcaixa (
  FORMA    INTEGER NOT NULL,
  VALOR    D_MONEY,
  CAIXA    INTEGER,
  PEDIDO   INTEGER,
  USUARIO  INTEGER
);
CREATE INDEX IX_PAGCAIXA_CAIXA ON pagcaixa (CAIXA);
CREATE INDEX IX_PAGCAIXA_PEDIDO ON pagcaixa (PEDIDO);

-- Open lines written off when a register closes with open tabs.
CREATE TABLE perdas (
  CODIGO      INTEGER NOT NULL,
  DATA        DATE,
  HORA        TIME,
  CLIENTE     INTEGER,
  GARCON      INTEGER,
  PRODUTO     INTEGER,
  PUNITARIO   D_MONEY,
  QUANTIDADE  D_QTY,
  PTOTAL      D_MONEY,
  MESA        INTEGER,
  CAIXA       INTEGER,
  ACABAMENTO  INTEGER,
  CONSTRAINT PK_PERDAS PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_PERDAS_CAIXA ON perdas (CAIXA);

-- The terminal (rota.ini [CONEXAO] TERMINAL) whose close-out wrote an order,
-- in the order's own commit. Kept beside pedido, whose columns are written
-- by position.
CREATE TABLE pedido_terminal (
  PEDIDO    INTEGER NOT NULL,
  TERMINAL  INTEGER NOT NULL,
  CONSTRAINT PK_PEDIDO_TERMINAL PRIMARY KEY (PEDIDO),
  CONSTRAINT FK_PEDIDO_TERMINAL FOREIGN KEY (PEDIDO) REFERENCES pedido (CODIGO) ON DELETE CASCADE
);
CREATE DESCENDING INDEX IX_PEDIDO_TERMINAL ON pedido_terminal (TERMINAL, PEDIDO);

-- Cancelled lines, written by the delete trigger of pedidotemp. LANCAMENTO
-- is the booking identity the open line carried (a terminal retrying a
-- booking finds here a line someone cancelled since its first attempt) and
-- TERMINAL the terminal (rota.ini [CONEXAO] TERMINAL) whose connection
-- cancelled it; both empty on rows of earlier versions and of other writers.
-- RESPONSAVEL names who cancelled it: the operator logged in on the
-- terminal, or the waiter and the phone of the waiters' app ("garçom 3, app
-- 10.0.0.23").
CREATE TABLE pedidoscanc (
  CODIGO       INTEGER NOT NULL,
  DATA         DATE,
  HORA         TIME,
  CLIENTE      INTEGER,
  GARCON       INTEGER,
  PRODUTO      INTEGER,
  QUANTIDADE   D_QTY,
  PUNITARIO    D_MONEY,
  PTOTAL       D_MONEY,
  MESA         INTEGER,
  DATACANC     DATE,
  HORACANC     TIME,
  RESPONSAVEL  VARCHAR(60),
  CAIXA        INTEGER,
  LANCAMENTO   VARCHAR(36),
  TERMINAL     INTEGER,
  CONSTRAINT PK_PEDIDOSCANC PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_PEDIDOSCANC_CAIXA ON pedidoscanc (CAIXA);
CREATE INDEX IX_PEDIDOSCANC_LANCAMENTO ON pedidoscanc (LANCAMENTO);

/*
 * A sale deleted from its open register with the supervisor password: when,
 * by whom (the user logged in) and on which terminal (TERMINAL), and the
 * order as it was, with the terminal whose close-out wrote it
 * (TERMINAL_VENDA, from pedido_terminal; empty when none was recorded).
 * Its lines and payments are kept below it. The register's closing and its
 * consultation show these beside what was received.
 */
CREATE TABLE vendaexcluida (
  CODIGO       INTEGER NOT NULL,
  PEDIDO       INTEGER NOT NULL,
  CAIXA        INTEGER,
  DATAEXC      DATE,
  HORAEXC      TIME,
  USUARIO      INTEGER,
  RESPONSAVEL  VARCHAR(30),
  TERMINAL     INTEGER,
  TERMINAL_VENDA INTEGER,
  DATA         DATE,
  HORA         TIME,
  CLIENTE      INTEGER,
  TOTAL        D_MONEY,
  SERVICO      D_MONEY,
  COUVERT      D_MONEY,
  DESCONTO     D_MONEY,
  APAGAR       D_MONEY,
  PAGO         D_MONEY,
  TROCO        D_MONEY,
  CONSTRAINT PK_VENDAEXCLUIDA PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_VENDAEXCLUIDA_CAIXA ON vendaexcluida (CAIXA);

-- LANCAMENTO: the booking identity the line kept from its tab (itenspedido),
-- so a booking retried after its answer was lost finds it here.
CREATE TABLE vendaexcluida_itens (
  VENDA       INTEGER NOT NULL,
  PRODUTO     INTEGER,
  PUNITARIO   D_MONEY,
  QUANTIDADE  D_QTY,
  PTOTAL      D_MONEY,
  GARCON      INTEGER,
  LANCAMENTO  VARCHAR(36),
  CONSTRAINT FK_VENDAEXCLUIDA_ITENS FOREIGN KEY (VENDA) REFERENCES vendaexcluida (CODIGO)
);
CREATE INDEX IX_VENDAEXCLUIDA_ITENS_LANC ON vendaexcluida_itens (LANCAMENTO);

CREATE TABLE vendaexcluida_pag (
  VENDA    INTEGER NOT NULL,
  FORMA    INTEGER,
  VALOR    D_MONEY,
  USUARIO  INTEGER,
  CONSTRAINT FK_VENDAEXCLUIDA_PAG FOREIGN KEY (VENDA) REFERENCES vendaexcluida (CODIGO)
);

-- Loyalty queue: TIPO 'C' consumption, 'R' redemption. CODIGO and DATA are
-- filled by the trigger.
CREATE TABLE pontos_pendentes (
  CODIGO   INTEGER NOT NULL,
  CARTAO   VARCHAR(15),
  EMPRESA  INTEGER,
  VALOR    D_MONEY,
  TIPO     D_FLAG,
  DATA     DATE,
  CONSTRAINT PK_PONTOS_PENDENTES PRIMARY KEY (CODIGO)
);

/* ------------------------------------------------------------------------ */
/* Stock, payables                                                          */
/* ------------------------------------------------------------------------ */

-- Stock entries (a negative QUANT is an outgoing adjustment). PTOTAL is
-- QUANT x PUNIT when the insert leaves it out.
CREATE TABLE entrada (
  CODIGO      INTEGER NOT NULL,
  DATA        DATE,
  PRODUTO     INTEGER NOT NULL,
  QUANT       D_QTY NOT NULL,
  PUNIT       D_MONEY DEFAULT 0,
  PTOTAL      D_MONEY,
  NOTA        VARCHAR(50),
  FORNECEDOR  INTEGER,
  CONSTRAINT PK_ENTRADA PRIMARY KEY (CODIGO),
  CONSTRAINT CK_ENTRADA_VALORES CHECK (QUANT <> 0 AND PUNIT >= 0)
);
CREATE INDEX IX_ENTRADA_PRODUTO ON entrada (PRODUTO);

CREATE TABLE apagar (
  CODIGO      INTEGER NOT NULL,
  VENCIMENTO  DATE,
  FORCAD      D_FLAG,
  FORNECEDOR  INTEGER,
  NOMEFOR     VARCHAR(60),
  REFERENCIA  VARCHAR(150),
  VALOR       D_MONEY DEFAULT 0,
  DATAPAG     DATE,
  ACRESCIMO   D_MONEY DEFAULT 0,
  DESCONTO    D_MONEY DEFAULT 0,
  PAGO        D_MONEY DEFAULT 0,
  CAIXA       D_FLAG DEFAULT 'N',
  CODCAIXA    INTEGER,
  CONSTRAINT PK_APAGAR PRIMARY KEY (CODIGO),
  CONSTRAINT CK_APAGAR_VALORES CHECK (VALOR >= 0 AND ACRESCIMO >= 0 AND DESCONTO >= 0 AND PAGO >= 0)
);

-- Stock inventory snapshots of a register (written by the print server).
CREATE TABLE rel_estoque (
  CODIGO   INTEGER NOT NULL,
  CAIXA    INTEGER,
  USUARIO  INTEGER,
  CONSTRAINT PK_REL_ESTOQUE PRIMARY KEY (CODIGO)
);

CREATE TABLE rel_it_estoque (
  CODREL   INTEGER NOT NULL,
  CODPROD  INTEGER,
  GRUPO    VARCHAR(60),
  PRODUTO  VARCHAR(60),
  INICIAL  D_QTY,
  VENDAS   D_QTY,
  FINAL    D_QTY
);
CREATE INDEX IX_REL_IT_ESTOQUE_CODREL ON rel_it_estoque (CODREL);

/* ------------------------------------------------------------------------ */
/* NFC-e                                                                    */
/* ------------------------------------------------------------------------ */

-- STATUS: 'R' written, not sent; 'A' authorised; 'O' waiting for a send
-- with its number kept (sent and not authorised, or written to be sent
-- later: no key yet); 'C' cancelled; 'N' rejected. Written with a column list (the last three
-- columns are the server's), keeping the column order of the other columns.
CREATE TABLE NFCE (
  CODIGO       INTEGER NOT NULL,
  PEDIDO       INTEGER,
  OPERACAO     VARCHAR(60),
  NUMERO       INTEGER,
  ID           INTEGER,
  SERIE        INTEGER,
  LOTE         INTEGER,
  MODELO       INTEGER,
  DATA         DATE,
  HORA         TIME,
  DTSAIENTRA   DATE,
  HSAIENTRA    TIME,
  TIPONOTA     INTEGER,
  TIPOEMISSAO  INTEGER,
  AMBIENTE     INTEGER,
  INDPAG       INTEGER,
  CPF          VARCHAR(14),
  NOME         VARCHAR(100),
  CHAVE        VARCHAR(44),
  PROTOCOLO    VARCHAR(15),
  RECIBO       VARCHAR(15),
  STATUS       D_FLAG,
  PDF          VARCHAR(250),
  XML          VARCHAR(250),
  TOTAL        D_MONEY,
  DESCPERC     D_PERCENT,
  DESCONTO     D_MONEY,
  APAGAR       D_MONEY,
  PAGO         D_MONEY,
  TROCO        D_MONEY,
  SERVICO      D_MONEY,
  COUVERT      D_MONEY,
  ICMSVPROD    D_MONEY,
  ICMSVDESC    D_MONEY,
  ICMSVNF      D_MONEY,
  ICMSTOTNAC   D_MONEY,
  -- Written by the database server, never by a terminal, so that every
  -- terminal measures a pending row's age on one clock: when the row was
  -- written, when its protocol was last asked and why it is still waiting.
  CRIADO       TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  CONSULTADO   TIMESTAMP,
  MENSAGEM     VARCHAR(250),
  -- 'S' when the row's number is kept whatever its send gives: a document
  -- written to be sent later or sent again from the management screen; a
  -- refusal or a key the authority does not know puts it back 'O' instead
  -- of deleting it.
  ADIADA       D_FLAG DEFAULT 'N' NOT NULL,
  -- The moment the row's document was issued, in UTC, from the offset its
  -- dhEmi carries: what every time judgement on the row goes by, whatever
  -- the zone of the terminal that reads it (DATA and HORA hold the wall
  -- time of the terminal that issued it). NULL until a document is built,
  -- and on rows of older versions.
  EMITIDA_UTC  TIMESTAMP,
  -- 'S' while the authority has answered that it does not know the row's
  -- key yet and may still register it: kept whatever later message the row
  -- takes, so that a late authorisation is told to the cashier.
  NAO_REGISTRADA D_FLAG DEFAULT 'N' NOT NULL,
  CONSTRAINT PK_NFCE PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_NFCE_PEDIDO ON NFCE (PEDIDO);
CREATE INDEX IX_NFCE_DATA ON NFCE (DATA);

-- The NFC-e rows a terminal is working on (issuing, sending again, asking
-- the authority): the terminal inserts the row's code in a transaction of
-- its own before anything else and never commits it, so the entry lives
-- exactly as long as that terminal's work (a killed terminal's transaction
-- is undone by the server). Another terminal that cannot insert the same
-- code leaves the row alone. No row is ever committed here.
CREATE TABLE NFCE_DONO (
  CODIGO  INTEGER NOT NULL,
  CONSTRAINT PK_NFCE_DONO PRIMARY KEY (CODIGO)
);

-- The signed documents an NFC-e row sent under keys it holds no more: a
-- document sent again is built anew, under a new key, once the authority
-- says it does not know the old one, and an authority slow to process may
-- still register an old one. Each is asked with the row's own key while the
-- row is not authorised, and its file is kept as it went out.
CREATE TABLE NFCE_ANTERIORES (
  NFCE   INTEGER NOT NULL,
  CHAVE  VARCHAR(44) NOT NULL,
  XML    VARCHAR(250),
  CONSTRAINT PK_NFCE_ANTERIORES PRIMARY KEY (NFCE, CHAVE)
);

-- Items of an NFC-e, written whole in this column order.
CREATE TABLE nfce_itens (
  CODIGO        INTEGER NOT NULL,
  CODNFE        INTEGER NOT NULL,
  NITEM         INTEGER,
  CODPROD       INTEGER,
  EAN           VARCHAR(14),
  NCM           VARCHAR(8),
  CEST          VARCHAR(10),
  CFOP          VARCHAR(4),
  CSOSN         VARCHAR(3),
  DESCRICAO     VARCHAR(120),
  UND           VARCHAR(6),
  QTD           D_QTY,
  PUNIT         D_MONEY,
  PTOTAL        D_MONEY,
  VDESC         D_MONEY,
  ICMSVTOTTRIB  D_MONEY,
  CONSTRAINT PK_NFCE_ITENS PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_NFCE_ITENS_CODNFE ON nfce_itens (CODNFE);

-- Payments of an NFC-e, in this column order. XPAG is the description a
-- payment of code 17 ("Outros", tPag 99) carries in the document; TBAND
-- (card_bandeira.codigo, empty for none) and CAUT are the card data typed
-- for a card payment, so that a document built later carries them.
CREATE TABLE NFCE_PAGCAIXA (
  FORMA  VARCHAR(2),
  VALOR  D_MONEY,
  NFCE   INTEGER NOT NULL,
  XPAG   VARCHAR(60),
  TBAND  INTEGER,
  CAUT   VARCHAR(128)
);
CREATE INDEX IX_NFCE_PAGCAIXA_NFCE ON NFCE_PAGCAIXA (NFCE);

/* ------------------------------------------------------------------------ */
/* Print queue (read by the print-server program)                           */
/* ------------------------------------------------------------------------ */

-- TIPO 0 kitchen or bar ticket of one line; 4 loyalty ticket (ACABAMENTO is
-- the card number, QUANTIDADE the amount).
CREATE TABLE impressao (
  CODIGO      INTEGER NOT NULL,
  GARCON      INTEGER,
  PEDIDO      INTEGER,
  ACABAMENTO  VARCHAR(60),
  DATA        DATE,
  HORA        TIME,
  CLIENTE     INTEGER,
  MESA        INTEGER,
  PRODUTO     INTEGER,
  QUANTIDADE  D_QTY,
  TIPO        INTEGER,
  OBS         VARCHAR(255),
  CONSTRAINT PK_IMPRESSAO PRIMARY KEY (CODIGO)
);

/*
 * TIPO 1 pre-closing bill of the tab CLIENTE (the default); 2 sale receipt of
 * order PEDIDO; 4 register report, 8 supplies and withdrawals, 9 weighed
 * products in detail, 10 weighed products summed (PEDIDO = register);
 * 6 and 7 stock inventory at opening or closing of the groups in FILTRO.
 */
CREATE TABLE prefechamento (
  CODIGO   INTEGER NOT NULL,
  DATA     DATE,
  HORA     TIME,
  MESA     INTEGER,
  CLIENTE  INTEGER,
  GARCON   INTEGER,
  TIPO     INTEGER,
  PEDIDO   INTEGER,
  FILTRO   VARCHAR(2000),
  CONSTRAINT PK_PREFECHAMENTO PRIMARY KEY (CODIGO)
);

-- What the waiters' app stored: each write of the REST server (EVENTO: the
-- event and what it names, "confpedido (garçom 1, comanda 5)") and who asked
-- for it (RESPONSAVEL: the waiter and the phone's address, "garçom 1, app
-- 10.0.0.23"), written in the write's own transaction: a row is here exactly
-- when the write was stored. SCRIPT: the bytes of the script a supervisor's
-- ExecutarScript ran (UTF-8, as sent), empty for the other events.
CREATE TABLE gravacoes_app (
  CODIGO       INTEGER NOT NULL,
  DATA         DATE DEFAULT CURRENT_DATE,
  HORA         TIME DEFAULT CURRENT_TIME,
  EVENTO       VARCHAR(200),
  RESPONSAVEL  VARCHAR(60),
  SCRIPT       BLOB SUB_TYPE 0,
  CONSTRAINT PK_GRAVACOES_APP PRIMARY KEY (CODIGO)
);

-- The reply of each write of the app (GRAVACAO: its row of gravacoes_app),
-- written in the write's own transaction, for the resend of a phone that
-- never got it: RESUMO is the SHA-256 of the request (its event and every
-- field, in hexadecimal); RECEBIDA 'S' once the phone's TCP acknowledged a
-- reply of it. The same request arriving while RECEBIDA is 'N' is a resend,
-- answered with RESPOSTA and stored nothing again; with 'S', a new round.
-- Rows older than the REST server keeps them (MOMENTO) are deleted by it.
CREATE TABLE respostas_app (
  GRAVACAO  INTEGER NOT NULL,
  RESUMO    CHAR(64) NOT NULL,
  RESPOSTA  VARCHAR(1000) NOT NULL,
  RECEBIDA  CHAR(1) DEFAULT 'N' NOT NULL,
  MOMENTO   TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  CONSTRAINT PK_RESPOSTAS_APP PRIMARY KEY (GRAVACAO)
);
CREATE INDEX IX_RESPOSTAS_APP_RESUMO ON respostas_app (RESUMO);
CREATE INDEX IX_RESPOSTAS_APP_MOMENTO ON respostas_app (MOMENTO);

-- Paper copies of NFC-e receipts: the program writes NULL and the XML path.
CREATE TABLE nfce_impressao (
  CODIGO  INTEGER NOT NULL,
  XML     VARCHAR(250),
  CONSTRAINT PK_NFCE_IMPRESSAO PRIMARY KEY (CODIGO)
);

-- NFC-e numbers drawn and never authorised (the rows of a rejected document,
-- or of one the authority never received, were deleted): the authority must
-- be asked to disable them. AMBIENTE as in NFCE (1 production, 2 tests).
CREATE TABLE nfce_nao_autorizadas (
  MODELO    INTEGER NOT NULL,
  SERIE     INTEGER NOT NULL,
  NUMERO    INTEGER NOT NULL,
  AMBIENTE  INTEGER NOT NULL,
  DATA      DATE,
  CONSTRAINT PK_NFCE_NAO_AUTORIZADAS PRIMARY KEY (MODELO, SERIE, NUMERO, AMBIENTE)
);

/* ------------------------------------------------------------------------ */
/* Fiscal code tables                                                       */
/* ------------------------------------------------------------------------ */

-- Approximate-tax table per NCM (replaced by the IBPT import); it also holds
-- the table's service codes (NBS, 9 digits).
CREATE TABLE NCM (
  CODIGO             VARCHAR(9) NOT NULL,
  EX                 INTEGER DEFAULT 0 NOT NULL,
  TIPO               INTEGER,
  DESCRICAO          VARCHAR(255) NOT NULL,
  NACIONALFEDERAL    NUMERIC(15,2) DEFAULT 0 NOT NULL,
  IMPORTADOSFEDERAL  NUMERIC(15,2) DEFAULT 0 NOT NULL,
  ESTADUAL           NUMERIC(15,2) DEFAULT 0 NOT NULL,
  MUNICIPAL          NUMERIC(15,2) DEFAULT 0 NOT NULL,
  VIGENCIAINICIO     DATE,
  VIGENCIAFIM        DATE,
  CHAVE              VARCHAR(10),
  VERSAO             VARCHAR(10),
  FONTE              VARCHAR(100)
);
CREATE INDEX IX_NCM_CODIGO ON NCM (CODIGO);

CREATE TABLE CEST (
  CEST       VARCHAR(10) NOT NULL,
  NCM        VARCHAR(100),
  DESCRICAO  VARCHAR(800),
  SEGMENTO   VARCHAR(100),
  ITEM       VARCHAR(10)
);

CREATE TABLE CFOP (
  CFOP         VARCHAR(4) NOT NULL,
  DESCRICAO    VARCHAR(320),
  INDNFE       INTEGER,
  INDCOMUNICA  INTEGER,
  INDTRANSP    INTEGER,
  INDDEVOL     INTEGER,
  CONSTRAINT PK_CFOP PRIMARY KEY (CFOP)
);

CREATE TABLE prod_orig (
  CODIGO     CHAR(1) NOT NULL,
  DESCRICAO  VARCHAR(100),
  CONSTRAINT PK_PROD_ORIG PRIMARY KEY (CODIGO)
);

CREATE TABLE cst_icms (
  CODIGO     VARCHAR(2) NOT NULL,
  DESCRICAO  VARCHAR(200),
  CONSTRAINT PK_CST_ICMS PRIMARY KEY (CODIGO)
);

CREATE TABLE cst_csosn (
  CODIGO     VARCHAR(3) NOT NULL,
  DESCRICAO  VARCHAR(200),
  CONSTRAINT PK_CST_CSOSN PRIMARY KEY (CODIGO)
);

CREATE TABLE cst_piscofins (
  CODIGO     VARCHAR(2) NOT NULL,
  DESCRICAO  VARCHAR(200),
  CONSTRAINT PK_CST_PISCOFINS PRIMARY KEY (CODIGO)
);

CREATE TABLE cst_IPI (
  CODIGO     VARCHAR(2) NOT NULL,
  DESCRICAO  VARCHAR(200),
  CONSTRAINT PK_CST_IPI PRIMARY KEY (CODIGO)
);

-- NFC-e payment codes: the ordinal of the payment-means enumeration as text
-- (0 cash, 1 cheque, 2 credit card, 3 debit card, ...).
CREATE TABLE fpag_nfce (
  CODIGO     VARCHAR(2) NOT NULL,
  DESCRICAO  VARCHAR(40),
  CONSTRAINT PK_FPAG_NFCE PRIMARY KEY (CODIGO)
);

-- Card brands: CODIGO is the ordinal of the card-brand enumeration.
CREATE TABLE card_bandeira (
  CODIGO     INTEGER NOT NULL,
  DESCRICAO  VARCHAR(40),
  CONSTRAINT PK_CARD_BANDEIRA PRIMARY KEY (CODIGO)
);

CREATE TABLE unidades (
  CODIGO     VARCHAR(6) NOT NULL,
  DESCRICAO  VARCHAR(30),
  CONSTRAINT PK_UNIDADES PRIMARY KEY (CODIGO)
);

-- States by their IBGE code, cities by their IBGE municipality code (whose
-- first two digits are the state's code); the municipalities are the rows of
-- municipios.sql. A city's name compares and sorts as Brazilians read it:
-- without regard to case or accents ("sao paulo" is São Paulo).
CREATE TABLE estados (
  ID    INTEGER NOT NULL,
  UF    CHAR(2) NOT NULL,
  NOME  VARCHAR(60),
  CONSTRAINT PK_ESTADOS PRIMARY KEY (ID)
);

CREATE TABLE cidades (
  IBGE    VARCHAR(7) NOT NULL,
  NOME    VARCHAR(60) NOT NULL COLLATE WIN_PTBR,
  ESTADO  INTEGER NOT NULL,
  CONSTRAINT PK_CIDADES PRIMARY KEY (IBGE)
);

/* ------------------------------------------------------------------------ */
/* Shared routines of the triggers and procedures                           */
/* ------------------------------------------------------------------------ */

SET TERM ^ ;

-- The short name of a product for reports: CUPOM, or the first 15
-- characters of NOME when CUPOM is empty.
CREATE FUNCTION nome_cupom (PRODUTO INTEGER) RETURNS VARCHAR(15)
AS
  DECLARE VARIABLE cupom VARCHAR(15);
  DECLARE VARIABLE nome VARCHAR(60);
BEGIN
  SELECT cupom, nome FROM produtos WHERE codigo = :produto INTO :cupom, :nome;
  RETURN COALESCE(NULLIF(TRIM(cupom), ''), SUBSTRING(nome FROM 1 FOR 15));
END^

-- A waiter's name; code 0 is the cashier.
CREATE FUNCTION nome_garcon (GARCON INTEGER) RETURNS VARCHAR(60)
AS
  DECLARE VARIABLE nome VARCHAR(60);
BEGIN
  SELECT nome FROM garcon WHERE codigo = :garcon INTO :nome;
  IF (nome IS NULL AND garcon = 0) THEN nome = 'CAIXA';
  RETURN COALESCE(nome, '');
END^

-- Moves the stock of a product by QUANTIDADE (negative: out). A combo or kit
-- moves the stock of its items instead.
CREATE PROCEDURE movimenta_estoque (PRODUTO INTEGER, QUANTIDADE NUMERIC(15,3))
AS
  DECLARE VARIABLE item INTEGER;
  DECLARE VARIABLE qtde NUMERIC(15,3);
BEGIN
  IF (EXISTS (SELECT 1 FROM it_combo WHERE produto = :produto)) THEN
  BEGIN
    FOR SELECT coditem, qtde FROM it_combo WHERE produto = :produto
        INTO :item, :qtde DO
      UPDATE produtos SET estoque = COALESCE(estoque, 0) + :quantidade * :qtde
       WHERE codigo = :item;
  END
  ELSE
    UPDATE produtos SET estoque = COALESCE(estoque, 0) + :quantidade
     WHERE codigo = :produto;
END^

-- Sales and losses move the stock only when the settings row says so.
CREATE FUNCTION controla_estoque RETURNS BOOLEAN
AS
BEGIN
  RETURN EXISTS (SELECT 1 FROM configuracao WHERE codigo = 1 AND estoque = 'S');
END^

SET TERM ; ^

/* ------------------------------------------------------------------------ */
/* Triggers                                                                 */
/* ------------------------------------------------------------------------ */

SET TERM ^ ;

/*
 * Open lines: code, date, time, unit price (the product's price), the open
 * register, waiter 0, cancellation flag 'S', and the line total
 * QUANTIDADE x (PUNITARIO + ACRESCIMO - DESCONTO), kept right on updates too.
 */
CREATE TRIGGER pedidotemp_biu FOR pedidotemp
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.codigo IS NULL OR NEW.codigo = 0) THEN
      NEW.codigo = GEN_ID(GEN_PEDIDOTEMP, 1);
    IF (NEW.data IS NULL) THEN NEW.data = CURRENT_DATE;
    IF (NEW.hora IS NULL) THEN NEW.hora = CURRENT_TIME;
    IF (NEW.punitario IS NULL) THEN
      NEW.punitario = (SELECT venda FROM produtos WHERE codigo = NEW.produto);
    IF (NEW.caixa IS NULL) THEN
      NEW.caixa = (SELECT MAX(codigo) FROM caixa WHERE sit = 'A');
    IF (NEW.garcon IS NULL) THEN NEW.garcon = 0;
    IF (NEW.mesa IS NULL) THEN NEW.mesa = 0;
    IF (NEW.acabamento IS NULL) THEN NEW.acabamento = 0;
    IF (NEW.cancelamento IS NULL) THEN NEW.cancelamento = 'S';
    IF (NEW.pessoas IS NULL OR NEW.pessoas < 1) THEN NEW.pessoas = 1;
    IF (NEW.obs IS NULL) THEN NEW.obs = '';
  END
  NEW.punitario = COALESCE(NEW.punitario, 0);
  NEW.quantidade = COALESCE(NEW.quantidade, 1);
  NEW.acrescimo = COALESCE(NEW.acrescimo, 0);
  NEW.desconto = COALESCE(NEW.desconto, 0);
  NEW.ptotal = CAST(NEW.quantidade * (NEW.punitario + NEW.acrescimo - NEW.desconto)
                    AS NUMERIC(15,2));
END^

/*
 * A deleted open line is a cancellation unless it was marked 'N' first. The
 * responsible is the one the deleting transaction names (the REST server
 * names the waiter and the phone, variable OPERADOR of USER_TRANSACTION),
 * else the operator logged in on the connection (the program sets the
 * session variable OPERADOR at log-in), else the connection's user; the
 * terminal is the variable TERMINAL of the transaction or of the session
 * (empty for other writers). The line keeps its booking identity.
 */
CREATE TRIGGER pedidotemp_ad FOR pedidotemp
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  IF (OLD.cancelamento IS DISTINCT FROM 'N') THEN
    INSERT INTO pedidoscanc (codigo, data, hora, cliente, garcon, produto,
                             quantidade, punitario, ptotal, mesa, datacanc,
                             horacanc, responsavel, caixa, lancamento, terminal)
    VALUES (GEN_ID(GEN_PEDIDOSCANC, 1), OLD.data, OLD.hora, OLD.cliente,
            OLD.garcon, OLD.produto, OLD.quantidade, OLD.punitario, OLD.ptotal,
            OLD.mesa, CURRENT_DATE, CURRENT_TIME,
            LEFT(COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', 'OPERADOR'),
                          RDB$GET_CONTEXT('USER_SESSION', 'OPERADOR'), CURRENT_USER), 60),
            OLD.caixa, OLD.lancamento,
            CAST(COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', 'TERMINAL'),
                          RDB$GET_CONTEXT('USER_SESSION', 'TERMINAL')) AS INTEGER));
END^

/*
 * Lines of a closed order: a code from the generator when the close-out
 * writes 0, and the waiter's commission percent when it writes 0 (the
 * product's PGARCON when set, else the waiter's COMISSAO).
 */
CREATE TRIGGER itenspedido_bi FOR itenspedido
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.codigo IS NULL OR NEW.codigo = 0) THEN
    NEW.codigo = GEN_ID(GEN_ITENSPEDIDO, 1);
  IF (NEW.data IS NULL) THEN NEW.data = CURRENT_DATE;
  IF (NEW.hora IS NULL) THEN NEW.hora = CURRENT_TIME;
  IF (NEW.acabamento IS NULL) THEN NEW.acabamento = 0;
  IF (NEW.acrescimo IS NULL) THEN NEW.acrescimo = 0;
  IF (NEW.desconto IS NULL) THEN NEW.desconto = 0;
  IF (NEW.pgarcon IS NULL OR NEW.pgarcon = 0) THEN
    NEW.pgarcon = COALESCE(
      (SELECT NULLIF(pgarcon, 0) FROM produtos WHERE codigo = NEW.produto),
      (SELECT comissao FROM garcon WHERE codigo = NEW.garcon),
      0);
  IF (NEW.ptotal IS NULL) THEN
    NEW.ptotal = CAST(COALESCE(NEW.quantidade, 0)
                      * (COALESCE(NEW.punitario, 0) + NEW.acrescimo - NEW.desconto)
                      AS NUMERIC(15,2));
END^

CREATE TRIGGER itenspedido_aid FOR itenspedido
ACTIVE AFTER INSERT OR DELETE POSITION 0
AS
BEGIN
  IF (controla_estoque()) THEN
  BEGIN
    IF (INSERTING) THEN
      EXECUTE PROCEDURE movimenta_estoque(NEW.produto, -NEW.quantidade);
    ELSE
      EXECUTE PROCEDURE movimenta_estoque(OLD.produto, OLD.quantidade);
  END
END^

CREATE TRIGGER perdas_aid FOR perdas
ACTIVE AFTER INSERT OR DELETE POSITION 0
AS
BEGIN
  IF (controla_estoque()) THEN
  BEGIN
    IF (INSERTING) THEN
      EXECUTE PROCEDURE movimenta_estoque(NEW.produto, -NEW.quantidade);
    ELSE
      EXECUTE PROCEDURE movimenta_estoque(OLD.produto, OLD.quantidade);
  END
END^

-- Stock entries: code, date, supplier 0 and line total when left out.
CREATE TRIGGER entrada_bi FOR entrada
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.codigo IS NULL OR NEW.codigo = 0) THEN
    NEW.codigo = GEN_ID(GEN_ENTRADA, 1);
  IF (NEW.data IS NULL) THEN NEW.data = CURRENT_DATE;
  IF (NEW.fornecedor IS NULL) THEN NEW.fornecedor = 0;
  IF (NEW.punit IS NULL) THEN NEW.punit = 0;
  IF (NEW.ptotal IS NULL) THEN
    NEW.ptotal = CAST(NEW.quant * NEW.punit AS NUMERIC(15,2));
END^

-- Every entry, change or removal of an entry moves the product's stock.
CREATE TRIGGER entrada_aiud FOR entrada
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (UPDATING OR DELETING) THEN
    UPDATE produtos SET estoque = COALESCE(estoque, 0) - OLD.quant
     WHERE codigo = OLD.produto;
  IF (INSERTING OR UPDATING) THEN
    UPDATE produtos SET estoque = COALESCE(estoque, 0) + NEW.quant
     WHERE codigo = NEW.produto;
END^

CREATE TRIGGER pontos_pendentes_bi FOR pontos_pendentes
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.codigo IS NULL) THEN NEW.codigo = GEN_ID(GEN_PONTOS_PENDENTES, 1);
  IF (NEW.data IS NULL) THEN NEW.data = CURRENT_DATE;
END^

CREATE TRIGGER impressao_bi FOR impressao
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.codigo IS NULL) THEN NEW.codigo = GEN_ID(GEN_IMPRESSAO, 1);
  IF (NEW.data IS NULL) THEN NEW.data = CURRENT_DATE;
  IF (NEW.hora IS NULL) THEN NEW.hora = CURRENT_TIME;
  IF (NEW.tipo IS NULL) THEN NEW.tipo = 0;
END^

/*
 * Print requests. Receipt requests come with a code (the highest plus one);
 * the others get one from the generator, skipping codes already taken.
 */
CREATE TRIGGER prefechamento_bi FOR prefechamento
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.codigo IS NULL) THEN
  BEGIN
    NEW.codigo = GEN_ID(GEN_PREFECHAMENTO, 1);
    WHILE (EXISTS (SELECT 1 FROM prefechamento WHERE codigo = NEW.codigo)) DO
      NEW.codigo = GEN_ID(GEN_PREFECHAMENTO, 1);
  END
  IF (NEW.data IS NULL) THEN NEW.data = CURRENT_DATE;
  IF (NEW.hora IS NULL) THEN NEW.hora = CURRENT_TIME;
  IF (NEW.mesa IS NULL) THEN NEW.mesa = 0;
  IF (NEW.cliente IS NULL) THEN NEW.cliente = 0;
  IF (NEW.garcon IS NULL) THEN NEW.garcon = 0;
  IF (NEW.tipo IS NULL) THEN NEW.tipo = 1;
END^

CREATE TRIGGER nfce_impressao_bi FOR nfce_impressao
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.codigo IS NULL) THEN NEW.codigo = GEN_ID(GEN_NFCE_IMPRESSAO, 1);
END^

-- An NFC-e row deleted before its authorisation leaves its number to be
-- disabled; a number issued again is no longer one.
CREATE TRIGGER nfce_ad_nao_autorizada FOR NFCE
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  IF (OLD.numero IS NOT NULL AND OLD.status IS DISTINCT FROM 'A' AND OLD.status IS DISTINCT FROM 'C') THEN
    UPDATE OR INSERT INTO nfce_nao_autorizadas (modelo, serie, numero, ambiente, data)
    VALUES (COALESCE(OLD.modelo, 65), COALESCE(OLD.serie, 1), OLD.numero, COALESCE(OLD.ambiente, 2),
            COALESCE(OLD.data, CURRENT_DATE))
    MATCHING (modelo, serie, numero, ambiente);
END^

CREATE TRIGGER nfce_ai_nao_autorizada FOR NFCE
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  DELETE FROM nfce_nao_autorizadas
   WHERE modelo = COALESCE(NEW.modelo, 65) AND serie = COALESCE(NEW.serie, 1) AND numero = NEW.numero
     AND ambiente = COALESCE(NEW.ambiente, 2);
END^

CREATE TRIGGER it_combo_bi FOR it_combo
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.uuid IS NULL) THEN NEW.uuid = LOWER(UUID_TO_CHAR(GEN_UUID()));
END^

SET TERM ; ^

/* ------------------------------------------------------------------------ */
/* Register total                                                           */
/* ------------------------------------------------------------------------ */

SET TERM ^ ;

/*
 * TOTAL of a register: what its orders came to (APAGAR less DESCONTO, service
 * charge and couvert included), stored when the register is closed and kept
 * right when a sale of a closed register is deleted afterwards. It is summed
 * after caixa_bu_fecha (position 0) has waited for the bookings in flight.
 */
CREATE TRIGGER caixa_bu_total FOR caixa
ACTIVE BEFORE UPDATE POSITION 10
AS
BEGIN
  IF (NEW.sit = 'F' AND OLD.sit IS DISTINCT FROM 'F') THEN
    NEW.total = (SELECT COALESCE(SUM(COALESCE(p.apagar, 0) - COALESCE(p.desconto, 0)), 0)
                   FROM pedido p WHERE p.caixa = NEW.codigo);
END^

CREATE TRIGGER pedido_ad_total FOR pedido
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  UPDATE caixa
     SET total = total - (COALESCE(OLD.apagar, 0) - COALESCE(OLD.desconto, 0))
   WHERE codigo = OLD.caixa AND sit = 'F';
END^

SET TERM ; ^

/* ------------------------------------------------------------------------ */
/* Changes of the open tabs, read by the orders map                         */
/* ------------------------------------------------------------------------ */

CREATE GENERATOR GEN_MAPA_MUDANCA;

/*
 * A row for the changes to what pedidos_abertos shows (one for the lines a
 * transaction writes in a row for one tab, see mapa_muda): CLIENTE the tab
 * whose row may have changed, NULL when every tab may have (the service and
 * couvert settings, a product's service flag). Written by the triggers below
 * in the writer's own transaction, so a row becomes visible together with the
 * change it names. The orders map reads only the rows after the last code it
 * has seen (and the few codes below it still uncommitted), then only the tabs
 * they name. Rows older than a day are deleted when a register closes.
 */
CREATE TABLE mapa_mudanca (
  CODIGO   BIGINT NOT NULL,
  CLIENTE  INTEGER,
  MOMENTO  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_MAPA_MUDANCA PRIMARY KEY (CODIGO)
);

SET TERM ^ ;

/*
 * Logs a change of the tab (NULL: every tab). The orders map only needs to
 * know which tabs a transaction changed, so a transaction writing several
 * lines of one tab in a row (an order of many lines) logs it once: the
 * transaction's context remembers the last tab logged and the code of its
 * row. The row is looked for again before it is trusted, so a statement that
 * failed and took its row back with it does not hide the next change.
 */
CREATE PROCEDURE mapa_muda (CLIENTE INTEGER)
AS
  DECLARE prefixo VARCHAR(40);
  DECLARE ultima VARCHAR(80);
  DECLARE codigo BIGINT;
  DECLARE anotada INTEGER;
BEGIN
  prefixo = CURRENT_TRANSACTION || ':' || COALESCE(CAST(:cliente AS VARCHAR(11)), '*') || ':';
  ultima = RDB$GET_CONTEXT('USER_TRANSACTION', 'MAPA_MUDANCA');
  IF (ultima STARTING WITH prefixo) THEN
  BEGIN
    codigo = CAST(SUBSTRING(ultima FROM CHAR_LENGTH(prefixo) + 1) AS BIGINT);
    IF (EXISTS (SELECT 1 FROM mapa_mudanca WHERE codigo = :codigo)) THEN EXIT;
  END
  codigo = GEN_ID(GEN_MAPA_MUDANCA, 1);
  INSERT INTO mapa_mudanca (codigo, cliente) VALUES (:codigo, :cliente);
  anotada = RDB$SET_CONTEXT('USER_TRANSACTION', 'MAPA_MUDANCA', prefixo || codigo);
END^

CREATE TRIGGER pedidotemp_aiud_mapa FOR pedidotemp
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (NOT DELETING) THEN EXECUTE PROCEDURE mapa_muda(NEW.cliente);
  IF (DELETING OR (UPDATING AND NEW.cliente IS DISTINCT FROM OLD.cliente)) THEN
    EXECUTE PROCEDURE mapa_muda(OLD.cliente);
END^

-- Pre-closing requests (TIPO 1) show on the tab's tile.
CREATE TRIGGER prefechamento_aiud_mapa FOR prefechamento
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (NOT DELETING AND NEW.tipo = 1) THEN EXECUTE PROCEDURE mapa_muda(NEW.cliente);
  IF (NOT INSERTING AND OLD.tipo = 1) THEN EXECUTE PROCEDURE mapa_muda(OLD.cliente);
END^

-- The tile shows the client's name and picture.
CREATE TRIGGER clientes_aiud_mapa FOR clientes
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (INSERTING) THEN EXECUTE PROCEDURE mapa_muda(NEW.codigo);
  ELSE IF (DELETING) THEN EXECUTE PROCEDURE mapa_muda(OLD.codigo);
  ELSE IF (NEW.codigo IS DISTINCT FROM OLD.codigo OR NEW.nome IS DISTINCT FROM OLD.nome
           OR NEW.tipo IS DISTINCT FROM OLD.tipo OR NEW.foto IS DISTINCT FROM OLD.foto) THEN
  BEGIN
    EXECUTE PROCEDURE mapa_muda(NEW.codigo);
    IF (NEW.codigo IS DISTINCT FROM OLD.codigo) THEN EXECUTE PROCEDURE mapa_muda(OLD.codigo);
  END
END^

CREATE TRIGGER configuracao_au_mapa FOR configuracao
ACTIVE AFTER UPDATE POSITION 10
AS
BEGIN
  IF (NEW.servico IS DISTINCT FROM OLD.servico OR NEW.cobrarservico IS DISTINCT FROM OLD.cobrarservico
      OR NEW.couvert IS DISTINCT FROM OLD.couvert OR NEW.vcouvert IS DISTINCT FROM OLD.vcouvert) THEN
    EXECUTE PROCEDURE mapa_muda(NULL);
END^

CREATE TRIGGER produtos_au_mapa FOR produtos
ACTIVE AFTER UPDATE POSITION 10
AS
BEGIN
  IF (NEW.calculoservico IS DISTINCT FROM OLD.calculoservico) THEN EXECUTE PROCEDURE mapa_muda(NULL);
END^

CREATE TRIGGER caixa_au_mapa FOR caixa
ACTIVE AFTER UPDATE POSITION 10
AS
BEGIN
  IF (NEW.sit = 'F' AND OLD.sit IS DISTINCT FROM 'F') THEN
    DELETE FROM mapa_mudanca WHERE momento < DATEADD(-1 DAY TO CURRENT_TIMESTAMP);
END^

SET TERM ; ^

/* ------------------------------------------------------------------------ */
/* Open tabs                                                                */
/* ------------------------------------------------------------------------ */

/*
 * One row per tab with open lines:
 *   CONSUMO   sum of the lines' PTOTAL;
 *   SERVICO   when the service is charged, SERVICO percent of the lines of
 *             products that count for it (CALCULOSERVICO 'S'), rounded to cents;
 *   VLCOUVERT when the couvert is charged, VCOUVERT for each person;
 *   QPESSOAS  the highest people count of the lines;
 *   TOTAL     CONSUMO + SERVICO + VLCOUVERT;
 *   PREFECHAMENTO "PRÉ-FECHAMENTO hh:mm" when a pre-closing bill was asked
 *             for the tab since its first line, else empty.
 * NOME is the client's name (a consumption-sheet client first), or
 * 'CONSUMIDOR' for a tab without a registered client.
 */
CREATE VIEW pedidos_abertos (CLIENTE, NOME, FOTO, TOTAL, CONSUMO, SERVICO,
                             VLCOUVERT, QPESSOAS, PREFECHAMENTO)
AS
SELECT t.cliente,
       COALESCE((SELECT FIRST 1 c.nome FROM clientes c
                  WHERE c.codigo = t.cliente ORDER BY c.tipo), 'CONSUMIDOR'),
       (SELECT FIRST 1 c.foto FROM clientes c
         WHERE c.codigo = t.cliente ORDER BY c.tipo),
       t.consumo + t.servico + t.couvert,
       t.consumo,
       t.servico,
       t.couvert,
       t.pessoas,
       CAST(COALESCE((SELECT FIRST 1 'PRÉ-FECHAMENTO '
                             || LPAD(EXTRACT(HOUR FROM pf.hora), 2, '0') || ':'
                             || LPAD(EXTRACT(MINUTE FROM pf.hora), 2, '0')
                        FROM prefechamento pf
                       WHERE pf.cliente = t.cliente AND pf.tipo = 1
                         AND pf.data + pf.hora >= t.inicio
                       ORDER BY pf.data DESC, pf.hora DESC), '') AS VARCHAR(80))
  FROM (SELECT pt.cliente,
               MIN(pt.data + pt.hora) AS inicio,
               SUM(pt.ptotal) AS consumo,
               MAX(pt.pessoas) AS pessoas,
               CAST(CASE WHEN MAX(cfg.cobrarservico) = 'S'
                         THEN SUM(CASE WHEN p.calculoservico IS DISTINCT FROM 'N'
                                       THEN pt.ptotal ELSE 0 END)
                              * MAX(cfg.servico) / 100
                         ELSE 0 END AS NUMERIC(15,2)) AS servico,
               CAST(CASE WHEN MAX(cfg.couvert) = 'S'
                         THEN MAX(cfg.vcouvert) * MAX(pt.pessoas)
                         ELSE 0 END AS NUMERIC(15,2)) AS couvert
          FROM pedidotemp pt
          LEFT JOIN produtos p ON p.codigo = pt.produto
          LEFT JOIN configuracao cfg ON cfg.codigo = 1
         GROUP BY pt.cliente) t;

/* ------------------------------------------------------------------------ */
/* Stored procedures                                                        */
/* ------------------------------------------------------------------------ */

SET TERM ^ ;

/*
 * The figures of one open tab for its close-out, the same as its row of
 * pedidos_abertos: VALORITENS the consumption, COMISSAO the service charge,
 * VLCOUVERT the couvert, PESSOAS the people count. No row when the tab has
 * no open line.
 */
CREATE PROCEDURE conspedido (CLIENTE INTEGER)
RETURNS (CODIGO INTEGER, VALORITENS NUMERIC(15,2), COMISSAO NUMERIC(15,2),
         VLCOUVERT NUMERIC(15,2), PESSOAS INTEGER)
AS
BEGIN
  FOR SELECT cliente, consumo, servico, vlcouvert, qpessoas
        FROM pedidos_abertos WHERE cliente = :cliente
      INTO :codigo, :valoritens, :comissao, :vlcouvert, :pessoas DO
    SUSPEND;
END^

/*
 * Waiters' sales and commission over the lines of closed orders, chosen by
 * register (CAIXA) or by order date (DATAINI..DATAFIM); a NULL argument does
 * not filter. VALOR is the waiter's sold total, COMISSAO the waiter's
 * registered percent and VCOMISSAO the sum over the lines of PTOTAL x the
 * line's commission percent, rounded to cents.
 */
CREATE PROCEDURE comissao_garcons (CAIXA INTEGER, DATAINI DATE, DATAFIM DATE)
RETURNS (CODGARCON INTEGER, GARCON VARCHAR(60), VALOR NUMERIC(15,2),
         COMISSAO NUMERIC(15,4), VCOMISSAO NUMERIC(15,2))
AS
BEGIN
  FOR SELECT i.garcon, SUM(i.ptotal),
             CAST(SUM(i.ptotal * COALESCE(i.pgarcon, 0) / 100) AS NUMERIC(15,2))
        FROM itenspedido i
        JOIN pedido p ON p.codigo = i.pedido
       WHERE (:caixa IS NULL OR p.caixa = :caixa)
         AND (:dataini IS NULL OR p.data >= :dataini)
         AND (:datafim IS NULL OR p.data <= :datafim)
       GROUP BY i.garcon
       ORDER BY i.garcon
      INTO :codgarcon, :valor, :vcomissao DO
  BEGIN
    garcon = nome_garcon(codgarcon);
    comissao = COALESCE((SELECT comissao FROM garcon WHERE codigo = :codgarcon), 0);
    SUSPEND;
  END
END^

CREATE PROCEDURE relcaixagarcon (CAIXA INTEGER)
RETURNS (CODGARCON INTEGER, GARCON VARCHAR(60), VALOR NUMERIC(15,2),
         COMISSAO NUMERIC(15,4), VCOMISSAO NUMERIC(15,2))
AS
BEGIN
  FOR SELECT codgarcon, garcon, valor, comissao, vcomissao
        FROM comissao_garcons(:caixa, NULL, NULL)
      INTO :codgarcon, :garcon, :valor, :comissao, :vcomissao DO
    SUSPEND;
END^

CREATE PROCEDURE relcaixagarconper (DATAINI DATE, DATAFIM DATE)
RETURNS (CODGARCON INTEGER, GARCON VARCHAR(60), VALOR NUMERIC(15,2),
         COMISSAO NUMERIC(15,4), VCOMISSAO NUMERIC(15,2))
AS
BEGIN
  IF (dataini IS NULL OR datafim IS NULL) THEN EXIT;
  FOR SELECT codgarcon, garcon, valor, comissao, vcomissao
        FROM comissao_garcons(NULL, :dataini, :datafim)
      INTO :codgarcon, :garcon, :valor, :comissao, :vcomissao DO
    SUSPEND;
END^

/*
 * Service charge of a register, one row when its orders carry any:
 * QUANT the orders with a service charge, PERCENTUAL the settings' percent,
 * VALORSERVICO the service charged on the orders, QUEBRA the share of the
 * orders' discounts that falls on the service (each order's discount spread
 * over its total in proportion, as on the NFC-e), REALIZADO what is left.
 */
CREATE PROCEDURE relservico (CAIXA INTEGER)
RETURNS (QUANT INTEGER, PERCENTUAL NUMERIC(15,4), VALORSERVICO NUMERIC(15,2),
         QUEBRA NUMERIC(15,2), REALIZADO NUMERIC(15,2))
AS
BEGIN
  SELECT COUNT(*), SUM(servico),
         SUM(CASE WHEN apagar > 0
                  THEN CAST(servico * COALESCE(desconto, 0) / apagar AS NUMERIC(15,2))
                  ELSE 0 END)
    FROM pedido
   WHERE caixa = :caixa AND servico > 0
    INTO :quant, :valorservico, :quebra;
  IF (quant = 0) THEN EXIT;
  percentual = COALESCE((SELECT servico FROM configuracao WHERE codigo = 1), 0);
  realizado = valorservico - quebra;
  SUSPEND;
END^

/*
 * Couvert of a register, one row when its orders carry any: QUANT the people
 * of those orders, VALOR the couvert charged, QUEBRA its share of the orders'
 * discounts (as for the service), TOTAL what is left.
 */
CREATE PROCEDURE relcouvert (CAIXA INTEGER)
RETURNS (QUANT INTEGER, VALOR NUMERIC(15,2), TOTAL NUMERIC(15,2),
         QUEBRA NUMERIC(15,2))
AS
  DECLARE VARIABLE pedidos INTEGER;
BEGIN
  SELECT COUNT(*), SUM(COALESCE(pessoas, 0)), SUM(couvert),
         SUM(CASE WHEN apagar > 0
                  THEN CAST(couvert * COALESCE(desconto, 0) / apagar AS NUMERIC(15,2))
                  ELSE 0 END)
    FROM pedido
   WHERE caixa = :caixa AND couvert > 0
    INTO :pedidos, :quant, :valor, :quebra;
  IF (pedidos = 0) THEN EXIT;
  total = valor - quebra;
  SUSPEND;
END^

-- Products sold in a register: quantity and total of the order lines.
CREATE PROCEDURE relcaixaprod (CAIXA INTEGER)
RETURNS (CODPROD INTEGER, PRODUTO VARCHAR(15), QUANT NUMERIC(15,3),
         TOTAL NUMERIC(15,2))
AS
BEGIN
  FOR SELECT i.produto, SUM(i.quantidade), SUM(i.ptotal)
        FROM itenspedido i
        JOIN pedido p ON p.codigo = i.pedido
       WHERE p.caixa = :caixa
       GROUP BY i.produto
       ORDER BY i.produto
      INTO :codprod, :quant, :total DO
  BEGIN
    produto = nome_cupom(codprod);
    SUSPEND;
  END
END^

-- Lines written off as losses when the register closed.
CREATE PROCEDURE relcaixaperdas (CAIXA INTEGER)
RETURNS (CODPROD INTEGER, PRODUTO VARCHAR(15), QUANT NUMERIC(15,3),
         TOTAL NUMERIC(15,2))
AS
BEGIN
  FOR SELECT produto, SUM(quantidade), SUM(ptotal)
        FROM perdas WHERE caixa = :caixa
       GROUP BY produto ORDER BY produto
      INTO :codprod, :quant, :total DO
  BEGIN
    produto = nome_cupom(codprod);
    SUSPEND;
  END
END^

-- Lines cancelled in the register.
CREATE PROCEDURE relcaixacanc (CAIXA INTEGER)
RETURNS (CODPROD INTEGER, PRODUTO VARCHAR(15), QUANT NUMERIC(15,3),
         TOTAL NUMERIC(15,2))
AS
BEGIN
  FOR SELECT produto, SUM(quantidade), SUM(ptotal)
        FROM pedidoscanc WHERE caixa = :caixa
       GROUP BY produto ORDER BY produto
      INTO :codprod, :quant, :total DO
  BEGIN
    produto = nome_cupom(codprod);
    SUSPEND;
  END
END^

/*
 * Payments of the orders chosen by register or by order date (a NULL
 * argument does not filter), summed per payment form. TIPO 1 marks discount
 * forms (deductions), 0 everything else; form 0 is payment with loyalty
 * points ("FIDELIDADE").
 */
CREATE PROCEDURE pagamentos (CAIXA INTEGER, DATAINI DATE, DATAFIM DATE)
RETURNS (CODFORMA INTEGER, FORMAPAGTO VARCHAR(40), TIPO INTEGER,
         VALOR NUMERIC(15,2))
AS
BEGIN
  FOR SELECT pc.forma,
             COALESCE(f.descricao,
                      CASE WHEN pc.forma = 0 THEN 'FIDELIDADE'
                           ELSE 'FORMA ' || pc.forma END),
             CASE WHEN f.tipo = 1 THEN 1 ELSE 0 END,
             SUM(pc.valor)
        FROM pagcaixa pc
        LEFT JOIN formapagto f ON f.codigo = pc.forma
       WHERE (:caixa IS NULL OR pc.caixa = :caixa)
         AND (:dataini IS NULL AND :datafim IS NULL
              OR EXISTS (SELECT 1 FROM pedido p
                          WHERE p.codigo = pc.pedido
                            AND (:dataini IS NULL OR p.data >= :dataini)
                            AND (:datafim IS NULL OR p.data <= :datafim)))
       GROUP BY 1, 2, 3
       ORDER BY 3, 2
      INTO :codforma, :formapagto, :tipo, :valor DO
    SUSPEND;
END^

/*
 * Payments of a register per form with the register's opening and closing:
 * TIPO 0 receipts, 1 deductions (discount forms).
 */
CREATE PROCEDURE relcaixaforma (CAIXA INTEGER)
RETURNS (FORMAPAGTO VARCHAR(40), VALOR NUMERIC(15,2), TIPO INTEGER,
         NUMCAIXA INTEGER, DATAABERTURA DATE, HORAABERTURA TIME,
         DATAFECHAMENTO DATE, HORAFECHAMENTO TIME)
AS
BEGIN
  SELECT codigo, dataabertura, horaabertura, datafechamento, horafechamento
    FROM caixa WHERE codigo = :caixa
    INTO :numcaixa, :dataabertura, :horaabertura, :datafechamento, :horafechamento;
  FOR SELECT formapagto, valor, tipo FROM pagamentos(:caixa, NULL, NULL)
      INTO :formapagto, :valor, :tipo DO
    SUSPEND;
END^

/*
 * Payments of a register per user (login) and form: TIPO 0 receipts,
 * 1 deductions. As in the register's forms, the change given is taken from
 * "DINHEIRO": an order's change from the user who took its payment (its
 * cash payment's, when it has one), so the users' receipts add up to what
 * the register received.
 */
CREATE PROCEDURE relcaixausuario (CAIXA INTEGER)
RETURNS (TIPO INTEGER, USUARIO VARCHAR(15), FORMA VARCHAR(40),
         VALOR NUMERIC(15,2))
AS
BEGIN
  FOR SELECT m.tipo, COALESCE(u.login, CAST(m.usuario AS VARCHAR(15))), m.forma, SUM(m.valor)
        FROM (SELECT CASE WHEN f.tipo = 1 THEN 1 ELSE 0 END AS tipo, pc.usuario,
                     COALESCE(f.descricao,
                              CASE WHEN pc.forma = 0 THEN 'FIDELIDADE'
                                   ELSE 'FORMA ' || pc.forma END) AS forma,
                     pc.valor
                FROM pagcaixa pc
                LEFT JOIN formapagto f ON f.codigo = pc.forma
               WHERE pc.caixa = :caixa
              UNION ALL
              SELECT 0,
                     (SELECT FIRST 1 pc.usuario
                        FROM pagcaixa pc
                        LEFT JOIN formapagto f ON f.codigo = pc.forma
                       WHERE pc.pedido = p.codigo
                       ORDER BY CASE WHEN f.descricao = 'DINHEIRO' THEN 0 ELSE 1 END, pc.usuario),
                     'DINHEIRO', -p.troco
                FROM pedido p
               WHERE p.caixa = :caixa AND p.troco <> 0
                 AND EXISTS (SELECT 1 FROM pagcaixa pc
                               JOIN formapagto f ON f.codigo = pc.forma
                              WHERE pc.caixa = :caixa AND f.descricao = 'DINHEIRO')) m
        LEFT JOIN usuarios u ON u.codigo = m.usuario
       GROUP BY 1, 2, 3
       ORDER BY 1, 2, 3
      INTO :tipo, :usuario, :forma, :valor DO
    SUSPEND;
END^

/*
 * Records the sale of order PEDIDO as deleted (its order, the terminal
 * that closed it, its lines and payments as they are now) by user USUARIO
 * on terminal TERMINAL; the caller deletes the sale in the same transaction.
 */
CREATE PROCEDURE registra_venda_excluida (PEDIDO INTEGER, USUARIO INTEGER, TERMINAL INTEGER)
AS
  DECLARE VARIABLE codigo INTEGER;
BEGIN
  codigo = GEN_ID(GEN_VENDAEXCLUIDA, 1);
  INSERT INTO vendaexcluida (codigo, pedido, caixa, dataexc, horaexc, usuario, responsavel, terminal,
                             terminal_venda, data, hora, cliente, total, servico, couvert, desconto, apagar,
                             pago, troco)
  SELECT :codigo, p.codigo, p.caixa, CURRENT_DATE, CAST(CURRENT_TIMESTAMP AS TIME), :usuario,
         (SELECT u.login FROM usuarios u WHERE u.codigo = :usuario), :terminal,
         (SELECT t.terminal FROM pedido_terminal t WHERE t.pedido = p.codigo),
         p.data, p.hora, p.cliente, p.total, p.servico, p.couvert, p.desconto, p.apagar, p.pago, p.troco
    FROM pedido p WHERE p.codigo = :pedido;
  INSERT INTO vendaexcluida_itens (venda, produto, punitario, quantidade, ptotal, garcon, lancamento)
  SELECT :codigo, produto, punitario, quantidade, ptotal, garcon, lancamento
    FROM itenspedido WHERE pedido = :pedido ORDER BY codigo;
  INSERT INTO vendaexcluida_pag (venda, forma, valor, usuario)
  SELECT :codigo, forma, valor, usuario FROM pagcaixa WHERE pedido = :pedido;
END^

/*
 * Sales deleted from a register: the order, when and by whom, the amount
 * due, what was paid and the change.
 */
CREATE PROCEDURE relcaixaexcluidas (CAIXA INTEGER)
RETURNS (CODIGO INTEGER, PEDIDO INTEGER, DATAEXC DATE, HORAEXC TIME, RESPONSAVEL VARCHAR(30),
         TERMINAL INTEGER, APAGAR NUMERIC(15,2), PAGO NUMERIC(15,2), TROCO NUMERIC(15,2))
AS
BEGIN
  FOR SELECT codigo, pedido, dataexc, horaexc, responsavel, terminal,
             COALESCE(apagar, 0), COALESCE(pago, 0), COALESCE(troco, 0)
        FROM vendaexcluida WHERE caixa = :caixa
       ORDER BY dataexc, horaexc, codigo
      INTO :codigo, :pedido, :dataexc, :horaexc, :responsavel, :terminal, :apagar, :pago, :troco DO
    SUSPEND;
END^

/*
 * Dashboard: receipts of a register per payment form (deductions left out);
 * the change given is taken from the cash form (code 1).
 */
CREATE PROCEDURE graf_recebimentos (CAIXA INTEGER)
RETURNS (FORMA VARCHAR(40), VALOR NUMERIC(15,2))
AS
  DECLARE VARIABLE codforma INTEGER;
  DECLARE VARIABLE troco NUMERIC(15,2);
BEGIN
  troco = COALESCE((SELECT SUM(troco) FROM pedido WHERE caixa = :caixa), 0);
  FOR SELECT codforma, formapagto, valor FROM pagamentos(:caixa, NULL, NULL)
       WHERE tipo = 0
      INTO :codforma, :forma, :valor DO
  BEGIN
    IF (codforma = 1) THEN valor = valor - troco;
    SUSPEND;
  END
END^

/*
 * Sales summary of a period (by order date): '+' receipts per form,
 * '-' deductions per form, and '-' "TROCO" for the change given.
 */
CREATE PROCEDURE sumario_vendas (DATAINI DATE, DATAFIM DATE)
RETURNS (SINAL CHAR(1), FORMAPAGTO VARCHAR(40), VALOR NUMERIC(15,2))
AS
  DECLARE VARIABLE tipo INTEGER;
BEGIN
  IF (dataini IS NULL OR datafim IS NULL) THEN EXIT;
  FOR SELECT tipo, formapagto, valor FROM pagamentos(NULL, :dataini, :datafim)
      INTO :tipo, :formapagto, :valor DO
  BEGIN
    sinal = CASE WHEN tipo = 1 THEN '-' ELSE '+' END;
    SUSPEND;
  END
  valor = (SELECT SUM(troco) FROM pedido
            WHERE data >= :dataini AND data <= :datafim);
  IF (valor > 0) THEN
  BEGIN
    sinal = '-';
    formapagto = 'TROCO';
    SUSPEND;
  END
END^

/*
 * Dashboard: turnover of a register's closed orders: VENDAS the products,
 * SERVICO the service charge, COUVERT the couvert. Always one row.
 */
CREATE PROCEDURE graf_faturamento (CAIXA INTEGER)
RETURNS (VENDAS NUMERIC(15,2), COUVERT NUMERIC(15,2), SERVICO NUMERIC(15,2))
AS
BEGIN
  SELECT COALESCE(SUM(total), 0), COALESCE(SUM(couvert), 0),
         COALESCE(SUM(servico), 0)
    FROM pedido WHERE caixa = :caixa
    INTO :vendas, :couvert, :servico;
  SUSPEND;
END^

/*
 * Dashboard: ABERTO the totals (with service and couvert) of the open tabs
 * that have lines in the register, RECEBIDO what its closed orders brought
 * in: the payments less the discount forms and the change, as the register's
 * closing counts them (the figures of graf_recebimentos). Always one row.
 */
CREATE PROCEDURE graf_rec_vendas (CAIXA INTEGER)
RETURNS (ABERTO NUMERIC(15,2), RECEBIDO NUMERIC(15,2))
AS
BEGIN
  aberto = COALESCE((SELECT SUM(pa.total) FROM pedidos_abertos pa
                      WHERE EXISTS (SELECT 1 FROM pedidotemp pt
                                     WHERE pt.cliente = pa.cliente
                                       AND pt.caixa = :caixa)), 0);
  recebido = COALESCE((SELECT SUM(valor) FROM graf_recebimentos(:caixa)), 0);
  SUSPEND;
END^

/*
 * Dashboard: per waiter, FECHADO the lines of the register's closed orders
 * and ABERTO the open lines in the register.
 */
CREATE PROCEDURE analise_garcon (CAIXA INTEGER)
RETURNS (GARCON VARCHAR(60), FECHADO NUMERIC(15,2), ABERTO NUMERIC(15,2))
AS
  DECLARE VARIABLE codgarcon INTEGER;
BEGIN
  FOR SELECT codgarcon, SUM(fechado), SUM(aberto)
        FROM (SELECT i.garcon AS codgarcon, i.ptotal AS fechado, 0 AS aberto
                FROM itenspedido i JOIN pedido p ON p.codigo = i.pedido
               WHERE p.caixa = :caixa
              UNION ALL
              SELECT pt.garcon, 0, pt.ptotal
                FROM pedidotemp pt WHERE pt.caixa = :caixa)
       GROUP BY codgarcon
       ORDER BY codgarcon
      INTO :codgarcon, :fechado, :aberto DO
  BEGIN
    garcon = nome_garcon(codgarcon);
    SUSPEND;
  END
END^

/*
 * Movement card of a product over a period, ordered by date and operation:
 * stock entries ("Entrada", with the invoice, the supplier and the entry's
 * unit cost), sales ("Vendas", document "Pedido n") and losses ("Perdas",
 * document "Caixa n"). A product sold as an item of a combo or kit moves
 * with the combo's lines ("Vendas Combo", "Perdas Combo"); a combo itself
 * has no movements of its own. QUANTIDADE is signed (+ in, - out); CUSTO is
 * the entry's unit cost or the product's cost; VALOR is |QUANTIDADE| x CUSTO.
 * SALDOANTERIOR is the balance of every movement before the period;
 * ENTRADAS and SAIDAS add up the period's movements in and out up to the row;
 * SALDOFINAL is SALDOANTERIOR + ENTRADAS - SAIDAS.
 */
CREATE PROCEDURE fichaproduto (DATAINI DATE, DATAFIM DATE, CODPRODUTO INTEGER)
RETURNS (DATA DATE, CODPROD INTEGER, BARRAS VARCHAR(13), PRODUTO VARCHAR(60),
         OPERACAO VARCHAR(15), NOTA VARCHAR(30), CODFOR INTEGER,
         FORNECEDOR VARCHAR(60), QUANTIDADE NUMERIC(15,3), CUSTO NUMERIC(15,2),
         VALOR NUMERIC(15,2), SALDOANTERIOR NUMERIC(15,3),
         ENTRADAS NUMERIC(15,3), SAIDAS NUMERIC(15,3), SALDOFINAL NUMERIC(15,3))
AS
  DECLARE VARIABLE custoproduto NUMERIC(15,2);
BEGIN
  SELECT codigo, barras, nome, COALESCE(custo, 0) FROM produtos
   WHERE codigo = :codproduto
    INTO :codprod, :barras, :produto, :custoproduto;
  IF (codprod IS NULL) THEN EXIT;
  saldoanterior = 0;
  entradas = 0;
  saidas = 0;
  FOR SELECT m.data, m.operacao, m.nota, m.codfor, m.quantidade,
             COALESCE(m.custo, :custoproduto)
        FROM (SELECT e.data, CAST('Entrada' AS VARCHAR(15)) AS operacao,
                     CAST(e.nota AS VARCHAR(30)) AS nota,
                     e.fornecedor AS codfor, e.quant AS quantidade,
                     e.punit AS custo
                FROM entrada e
               WHERE e.produto = :codproduto
              UNION ALL
              SELECT s.data,
                     CASE WHEN s.produto = :codproduto THEN s.operacao
                          ELSE s.operacao || ' Combo' END,
                     s.nota, CAST(NULL AS INTEGER),
                     -s.quantidade * COALESCE(c.qtde, 1),
                     CAST(NULL AS NUMERIC(15,2))
                FROM (SELECT i.data, CAST('Vendas' AS VARCHAR(15)) AS operacao,
                             CAST('Pedido ' || i.pedido AS VARCHAR(30)) AS nota,
                             i.produto, i.quantidade
                        FROM itenspedido i
                      UNION ALL
                      SELECT pe.data, 'Perdas', 'Caixa ' || pe.caixa,
                             pe.produto, pe.quantidade
                        FROM perdas pe) s
                LEFT JOIN it_combo c ON c.produto = s.produto
               WHERE (s.produto = :codproduto AND c.produto IS NULL)
                  OR c.coditem = :codproduto) m
       WHERE m.data <= :datafim
       ORDER BY m.data, m.operacao
      INTO :data, :operacao, :nota, :codfor, :quantidade, :custo DO
  BEGIN
    IF (data < dataini) THEN
      saldoanterior = saldoanterior + quantidade;
    ELSE
    BEGIN
      IF (quantidade >= 0) THEN
        entradas = entradas + quantidade;
      ELSE
        saidas = saidas - quantidade;
      saldofinal = saldoanterior + entradas - saidas;
      valor = CAST(ABS(quantidade) * custo AS NUMERIC(15,2));
      fornecedor = (SELECT nome FROM fornecedores WHERE codigo = :codfor);
      SUSPEND;
    END
  END
END^

SET TERM ; ^

-- The definitions must be committed before rows can be written.
COMMIT;

/* ------------------------------------------------------------------------ */
/* Reference data of the code tables                                        */
/* ------------------------------------------------------------------------ */

INSERT INTO prod_orig VALUES ('0', 'Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8');
INSERT INTO prod_orig VALUES ('1', 'Estrangeira - Importação direta, exceto a indicada no código 6');
INSERT INTO prod_orig VALUES ('2', 'Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7');
INSERT INTO prod_orig VALUES ('3', 'Nacional, com Conteúdo de Importação superior a 40% e inferior ou igual a 70%');
INSERT INTO prod_orig VALUES ('4', 'Nacional, produzida conforme os processos produtivos básicos');
INSERT INTO prod_orig VALUES ('5', 'Nacional, com Conteúdo de Importação inferior ou igual a 40%');
INSERT INTO prod_orig VALUES ('6', 'Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX');
INSERT INTO prod_orig VALUES ('7', 'Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX');
INSERT INTO prod_orig VALUES ('8', 'Nacional, com Conteúdo de Importação superior a 70%');

INSERT INTO cst_icms VALUES ('00', 'Tributada integralmente');
INSERT INTO cst_icms VALUES ('10', 'Tributada e com cobrança do ICMS por substituição tributária');
INSERT INTO cst_icms VALUES ('20', 'Com redução de base de cálculo');
INSERT INTO cst_icms VALUES ('30', 'Isenta ou não tributada e com cobrança do ICMS por substituição tributária');
INSERT INTO cst_icms VALUES ('40', 'Isenta');
INSERT INTO cst_icms VALUES ('41', 'Não tributada');
INSERT INTO cst_icms VALUES ('50', 'Suspensão');
INSERT INTO cst_icms VALUES ('51', 'Diferimento');
INSERT INTO cst_icms VALUES ('60', 'ICMS cobrado anteriormente por substituição tributária');
INSERT INTO cst_icms VALUES ('70', 'Com redução de base de cálculo e cobrança do ICMS por substituição tributária');
INSERT INTO cst_icms VALUES ('90', 'Outras');

INSERT INTO cst_csosn VALUES ('101', 'Tributada pelo Simples Nacional com permissão de crédito');
INSERT INTO cst_csosn VALUES ('102', 'Tributada pelo Simples Nacional sem permissão de crédito');
INSERT INTO cst_csosn VALUES ('103', 'Isenção do ICMS no Simples Nacional para faixa de receita bruta');
INSERT INTO cst_csosn VALUES ('201', 'Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária');
INSERT INTO cst_csosn VALUES ('202', 'Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária');
INSERT INTO cst_csosn VALUES ('203', 'Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária');
INSERT INTO cst_csosn VALUES ('300', 'Imune');
INSERT INTO cst_csosn VALUES ('400', 'Não tributada pelo Simples Nacional');
INSERT INTO cst_csosn VALUES ('500', 'ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação');
INSERT INTO cst_csosn VALUES ('900', 'Outros');

INSERT INTO cst_piscofins VALUES ('01', 'Operação Tributável com Alíquota Básica');
INSERT INTO cst_piscofins VALUES ('02', 'Operação Tributável com Alíquota Diferenciada');
INSERT INTO cst_piscofins VALUES ('03', 'Operação Tributável com Alíquota por Unidade de Medida de Produto');
INSERT INTO cst_piscofins VALUES ('04', 'Operação Tributável Monofásica - Revenda a Alíquota Zero');
INSERT INTO cst_piscofins VALUES ('05', 'Operação Tributável por Substituição Tributária');
INSERT INTO cst_piscofins VALUES ('06', 'Operação Tributável a Alíquota Zero');
INSERT INTO cst_piscofins VALUES ('07', 'Operação Isenta da Contribuição');
INSERT INTO cst_piscofins VALUES ('08', 'Operação sem Incidência da Contribuição');
INSERT INTO cst_piscofins VALUES ('09', 'Operação com Suspensão da Contribuição');
INSERT INTO cst_piscofins VALUES ('49', 'Outras Operações de Saída');
INSERT INTO cst_piscofins VALUES ('99', 'Outras Operações');

INSERT INTO cst_IPI VALUES ('00', 'Entrada com Recuperação de Crédito');
INSERT INTO cst_IPI VALUES ('01', 'Entrada Tributada com Alíquota Zero');
INSERT INTO cst_IPI VALUES ('02', 'Entrada Isenta');
INSERT INTO cst_IPI VALUES ('03', 'Entrada Não-Tributada');
INSERT INTO cst_IPI VALUES ('04', 'Entrada Imune');
INSERT INTO cst_IPI VALUES ('05', 'Entrada com Suspensão');
INSERT INTO cst_IPI VALUES ('49', 'Outras Entradas');
INSERT INTO cst_IPI VALUES ('50', 'Saída Tributada');
INSERT INTO cst_IPI VALUES ('51', 'Saída Tributada com Alíquota Zero');
INSERT INTO cst_IPI VALUES ('52', 'Saída Isenta');
INSERT INTO cst_IPI VALUES ('53', 'Saída Não-Tributada');
INSERT INTO cst_IPI VALUES ('54', 'Saída Imune');
INSERT INTO cst_IPI VALUES ('55', 'Saída com Suspensão');
INSERT INTO cst_IPI VALUES ('99', 'Outras Saídas');

INSERT INTO fpag_nfce VALUES ('0', 'Dinheiro');
INSERT INTO fpag_nfce VALUES ('1', 'Cheque');
INSERT INTO fpag_nfce VALUES ('2', 'Cartão de Crédito');
INSERT INTO fpag_nfce VALUES ('3', 'Cartão de Débito');
INSERT INTO fpag_nfce VALUES ('4', 'Crédito Loja');
INSERT INTO fpag_nfce VALUES ('5', 'Vale Alimentação');
INSERT INTO fpag_nfce VALUES ('6', 'Vale Refeição');
INSERT INTO fpag_nfce VALUES ('7', 'Vale Presente');
INSERT INTO fpag_nfce VALUES ('8', 'Vale Combustível');
INSERT INTO fpag_nfce VALUES ('9', 'Duplicata Mercantil');
INSERT INTO fpag_nfce VALUES ('10', 'Boleto Bancário');
INSERT INTO fpag_nfce VALUES ('11', 'Depósito Bancário');
INSERT INTO fpag_nfce VALUES ('12', 'PIX');
INSERT INTO fpag_nfce VALUES ('13', 'Transferência Bancária');
INSERT INTO fpag_nfce VALUES ('14', 'Programa de Fidelidade');
INSERT INTO fpag_nfce VALUES ('15', 'Sem Pagamento');
INSERT INTO fpag_nfce VALUES ('16', 'Regime Especial');
INSERT INTO fpag_nfce VALUES ('17', 'Outros');
INSERT INTO fpag_nfce VALUES ('18', 'PIX Estático');
INSERT INTO fpag_nfce VALUES ('19', 'Crédito em Loja por Devolução');
INSERT INTO fpag_nfce VALUES ('20', 'Falha de Hardware');
INSERT INTO fpag_nfce VALUES ('21', 'Pagamento Posterior');

INSERT INTO card_bandeira VALUES (0, 'Visa');
INSERT INTO card_bandeira VALUES (1, 'Mastercard');
INSERT INTO card_bandeira VALUES (2, 'American Express');
INSERT INTO card_bandeira VALUES (3, 'Sorocred');
INSERT INTO card_bandeira VALUES (4, 'Diners Club');
INSERT INTO card_bandeira VALUES (5, 'Elo');
INSERT INTO card_bandeira VALUES (6, 'Hipercard');
INSERT INTO card_bandeira VALUES (7, 'Aura');
INSERT INTO card_bandeira VALUES (8, 'Cabal');
INSERT INTO card_bandeira VALUES (9, 'Alelo');
INSERT INTO card_bandeira VALUES (10, 'Banes Card');
INSERT INTO card_bandeira VALUES (11, 'CalCard');
INSERT INTO card_bandeira VALUES (12, 'Credz');
INSERT INTO card_bandeira VALUES (13, 'Discover');
INSERT INTO card_bandeira VALUES (14, 'GoodCard');
INSERT INTO card_bandeira VALUES (15, 'GreenCard');
INSERT INTO card_bandeira VALUES (16, 'Hiper');
INSERT INTO card_bandeira VALUES (17, 'JCB');
INSERT INTO card_bandeira VALUES (18, 'Mais');
INSERT INTO card_bandeira VALUES (19, 'MaxVan');
INSERT INTO card_bandeira VALUES (20, 'Policard');
INSERT INTO card_bandeira VALUES (21, 'RedeCompras');
INSERT INTO card_bandeira VALUES (22, 'Sodexo');
INSERT INTO card_bandeira VALUES (23, 'ValeCard');
INSERT INTO card_bandeira VALUES (24, 'Verocheque');
INSERT INTO card_bandeira VALUES (25, 'VR');
INSERT INTO card_bandeira VALUES (26, 'Ticket');
INSERT INTO card_bandeira VALUES (27, 'Outros');

INSERT INTO unidades VALUES ('UNID', 'Unidade');
INSERT INTO unidades VALUES ('UN', 'Unidade');
INSERT INTO unidades VALUES ('KG', 'Quilograma');
INSERT INTO unidades VALUES ('G', 'Grama');
INSERT INTO unidades VALUES ('L', 'Litro');
INSERT INTO unidades VALUES ('ML', 'Mililitro');
INSERT INTO unidades VALUES ('DOSE', 'Dose');
INSERT INTO unidades VALUES ('PORC', 'Porção');
INSERT INTO unidades VALUES ('GARRAF', 'Garrafa');
INSERT INTO unidades VALUES ('LATA', 'Lata');
INSERT INTO unidades VALUES ('CX', 'Caixa');
INSERT INTO unidades VALUES ('PCT', 'Pacote');
INSERT INTO unidades VALUES ('DZ', 'Dúzia');

INSERT INTO estados VALUES (11, 'RO', 'Rondônia');
INSERT INTO estados VALUES (12, 'AC', 'Acre');
INSERT INTO estados VALUES (13, 'AM', 'Amazonas');
INSERT INTO estados VALUES (14, 'RR', 'Roraima');
INSERT INTO estados VALUES (15, 'PA', 'Pará');
INSERT INTO estados VALUES (16, 'AP', 'Amapá');
INSERT INTO estados VALUES (17, 'TO', 'Tocantins');
INSERT INTO estados VALUES (21, 'MA', 'Maranhão');
INSERT INTO estados VALUES (22, 'PI', 'Piauí');
INSERT INTO estados VALUES (23, 'CE', 'Ceará');
INSERT INTO estados VALUES (24, 'RN', 'Rio Grande do Norte');
INSERT INTO estados VALUES (25, 'PB', 'Paraíba');
INSERT INTO estados VALUES (26, 'PE', 'Pernambuco');
INSERT INTO estados VALUES (27, 'AL', 'Alagoas');
INSERT INTO estados VALUES (28, 'SE', 'Sergipe');
INSERT INTO estados VALUES (29, 'BA', 'Bahia');
INSERT INTO estados VALUES (31, 'MG', 'Minas Gerais');
INSERT INTO estados VALUES (32, 'ES', 'Espírito Santo');
INSERT INTO estados VALUES (33, 'RJ', 'Rio de Janeiro');
INSERT INTO estados VALUES (35, 'SP', 'São Paulo');
INSERT INTO estados VALUES (41, 'PR', 'Paraná');
INSERT INTO estados VALUES (42, 'SC', 'Santa Catarina');
INSERT INTO estados VALUES (43, 'RS', 'Rio Grande do Sul');
INSERT INTO estados VALUES (50, 'MS', 'Mato Grosso do Sul');
INSERT INTO estados VALUES (51, 'MT', 'Mato Grosso');
INSERT INTO estados VALUES (52, 'GO', 'Goiás');
INSERT INTO estados VALUES (53, 'DF', 'Distrito Federal');

/* ------------------------------------------------------------------------ */
/* The register's money: bookings only into an open register                */
/* ------------------------------------------------------------------------ */

/*
 * An order, a payment, a supply or withdrawal, and a loss are booked only
 * into a register that is open when the booking is written: a row whose
 * CAIXA is NULL or names a closed register is refused with CAIXA_FECHADO.
 * (A register number with no row at all is the program's own check.)
 * Deleting rows stays allowed in any register: the cash-register
 * consultation deletes sales of past registers (and refuses itself to
 * delete a supply or withdrawal of a closed one).
 *
 * Bookings and the closing of their register exclude each other, while
 * bookings never wait for one another. Every transaction here is read
 * committed with record versions and waits on locks (Firebird 3): a read
 * never waits and never sees what another transaction has not committed, and
 * an update that waited on a transaction that then commits fails with an
 * update conflict (Firebird 3 does not restart the statement). So neither a
 * read of CAIXA.SIT nor a lock on the register's row will do: the read lets
 * a booking pass while the closing is summing, and a lock taken by every
 * booking makes two terminals booking at once wait for and then fail on
 * each other.
 *
 * What waits in both directions, and only between a booking and the
 * closing, is the foreign key check:
 *   - CAIXA_ABERTO holds one row per open register, inserted when the
 *     register opens and deleted by the update that closes it (caixa_bu_fecha,
 *     before the total is summed);
 *   - a booking inserts a mark into CAIXA_MARCA, whose CAIXA refers to that
 *     row, and deletes it again at once: its index entry stays until the
 *     booking's transaction ends, and nothing of it is left after a commit.
 * A booking already under way when the closing deletes the register's row
 * has its mark in the index: the delete waits for the booking's transaction
 * and goes on when it commits (its mark is gone by then) or rolls back. The
 * total and the report, read after that in the closing's transaction, see
 * every booking committed before. A booking that starts after the delete
 * finds the register's row deleted by a transaction still running: its
 * insert waits for the closing and fails on the foreign key once the
 * closing commits (or when its own lock time-out runs out first), which is
 * CAIXA_FECHADO; when the closing rolls back, the booking goes on. Marks of
 * two bookings are different rows that only look the register's row up, so
 * bookings never wait for each other.
 *
 * A transaction marks a register once: CAIXA_MARCOU keeps that it did (a
 * row it sees until it ends, gone with the mark when the statement is
 * undone; a commit-retaining goes on under a new transaction number, which
 * marks again). Marking again later in the same transaction would wait for
 * a closing that is itself waiting for this transaction. The closing deletes
 * the register's CAIXA_MARCOU rows once it has waited: their transactions
 * have all ended by then.
 *
 * One wait in a circle is left: Firebird puts a booking's mark into the index
 * before it checks the register's row, so a booking that arrives while the
 * closing is still going through the marks (waiting for one in flight) can
 * be met there by the closing, each then waiting for the other until a lock
 * time-out ends one of them. Either way nothing half done is kept: the
 * booking is refused, or the closing is undone whole and can be tried again.
 */
CREATE EXCEPTION CAIXA_FECHADO 'Caixa fechado: nenhum valor pode ser lancado num caixa que nao esta aberto';

CREATE TABLE caixa_aberto (
  CAIXA  INTEGER NOT NULL,
  CONSTRAINT PK_CAIXA_ABERTO PRIMARY KEY (CAIXA)
);

CREATE TABLE caixa_marca (
  CAIXA  INTEGER NOT NULL,
  CONSTRAINT FK_CAIXA_MARCA FOREIGN KEY (CAIXA) REFERENCES caixa_aberto (CAIXA)
);

CREATE TABLE caixa_marcou (
  CAIXA      INTEGER NOT NULL,
  TRANSACAO  BIGINT NOT NULL
);
CREATE INDEX IX_CAIXA_MARCOU ON caixa_marcou (CAIXA, TRANSACAO);

SET TERM ^ ;

CREATE TRIGGER caixa_ai_aberto FOR caixa
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  IF (NEW.sit = 'A') THEN
    INSERT INTO caixa_aberto (caixa) VALUES (NEW.codigo);
END^

-- The closing's update: waits here for the bookings in flight.
CREATE TRIGGER caixa_bu_fecha FOR caixa
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  IF (OLD.sit = 'A' AND (NEW.sit IS DISTINCT FROM 'A' OR NEW.codigo <> OLD.codigo)) THEN
  BEGIN
    DELETE FROM caixa_aberto WHERE caixa = OLD.codigo;
    DELETE FROM caixa_marcou WHERE caixa = OLD.codigo;
  END
END^

CREATE TRIGGER caixa_au_aberto FOR caixa
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.sit = 'A' AND (OLD.sit IS DISTINCT FROM 'A' OR NEW.codigo <> OLD.codigo)) THEN
    INSERT INTO caixa_aberto (caixa) VALUES (NEW.codigo);
END^

CREATE TRIGGER caixa_bd_aberto FOR caixa
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  DELETE FROM caixa_aberto WHERE caixa = OLD.codigo;
  DELETE FROM caixa_marcou WHERE caixa = OLD.codigo;
END^

-- A booking's mark also sets CAIXA_MARCADO in its transaction's context:
-- the monitoring tables show it while the transaction lives, so a closing
-- that waited for it in vain names the terminal whose booking it is.
CREATE PROCEDURE confere_caixa_aberto (CAIXA INTEGER)
AS
  DECLARE VARIABLE marca CHAR(8) CHARACTER SET OCTETS;
BEGIN
  IF (:caixa IS NULL OR
      EXISTS (SELECT 1 FROM caixa WHERE codigo = :caixa AND sit IS DISTINCT FROM 'A')) THEN
    EXCEPTION CAIXA_FECHADO;
  IF (EXISTS (SELECT 1 FROM caixa WHERE codigo = :caixa) AND
      NOT EXISTS (SELECT 1 FROM caixa_marcou WHERE caixa = :caixa AND transacao = CURRENT_TRANSACTION)) THEN
  BEGIN
    INSERT INTO caixa_marca (caixa) VALUES (:caixa) RETURNING RDB$DB_KEY INTO :marca;
    DELETE FROM caixa_marca WHERE RDB$DB_KEY = :marca;
    INSERT INTO caixa_marcou (caixa, transacao) VALUES (:caixa, CURRENT_TRANSACTION);
    RDB$SET_CONTEXT('USER_TRANSACTION', 'CAIXA_MARCADO', :caixa);
    WHEN GDSCODE foreign_key DO
      EXCEPTION CAIXA_FECHADO;
  END
END^

CREATE TRIGGER pedido_caixa_aberto FOR pedido
ACTIVE BEFORE INSERT OR UPDATE POSITION 10
AS
BEGIN
  IF (INSERTING OR NEW.caixa IS DISTINCT FROM OLD.caixa) THEN
    EXECUTE PROCEDURE confere_caixa_aberto(NEW.caixa);
END^

CREATE TRIGGER pagcaixa_caixa_aberto FOR pagcaixa
ACTIVE BEFORE INSERT OR UPDATE POSITION 10
AS
BEGIN
  IF (INSERTING OR NEW.caixa IS DISTINCT FROM OLD.caixa OR NEW.valor IS DISTINCT FROM OLD.valor
      OR NEW.forma IS DISTINCT FROM OLD.forma) THEN
    EXECUTE PROCEDURE confere_caixa_aberto(NEW.caixa);
END^

CREATE TRIGGER sangria_caixa_aberto FOR sangria
ACTIVE BEFORE INSERT OR UPDATE POSITION 10
AS
BEGIN
  IF (UPDATING) THEN
    EXECUTE PROCEDURE confere_caixa_aberto(OLD.caixa);
  EXECUTE PROCEDURE confere_caixa_aberto(NEW.caixa);
END^

CREATE TRIGGER perdas_caixa_aberto FOR perdas
ACTIVE BEFORE INSERT POSITION 10
AS
BEGIN
  EXECUTE PROCEDURE confere_caixa_aberto(NEW.caixa);
END^

SET TERM ; ^

-- Amounts above zero: a supply or withdrawal, an open line's quantity; an
-- opening float is zero or more.
ALTER TABLE sangria ADD CONSTRAINT CK_SANGRIA_VALOR CHECK (VALOR > 0);
ALTER TABLE pedidotemp ADD CONSTRAINT CK_PEDIDOTEMP_QUANTIDADE CHECK (QUANTIDADE > 0);
ALTER TABLE caixa ADD CONSTRAINT CK_CAIXA_SUPRIMENTO CHECK (SUPRIMENTO >= 0);

/* ------------------------------------------------------------------------ */
/* Row codes drawn from generators                                          */
/* ------------------------------------------------------------------------ */

/*
 * Tables that several terminals write take their new codes from a generator
 * named GEN_ and the table's name (never the highest code plus one, which two
 * terminals read alike): the program draws the next value, raised past any
 * code already stored, before it writes the row.
 */
CREATE GENERATOR GEN_CAIXA;
CREATE GENERATOR GEN_PERDAS;
CREATE GENERATOR GEN_SANGRIA;
CREATE GENERATOR GEN_ACABAMENTO;
CREATE GENERATOR GEN_APAGAR;
CREATE GENERATOR GEN_COMPLEMENTOS;
CREATE GENERATOR GEN_CLIENTES;
CREATE GENERATOR GEN_CONVENIOS;
CREATE GENERATOR GEN_FISCAL;
CREATE GENERATOR GEN_FORMAPAGTO;
CREATE GENERATOR GEN_FORNECEDORES;
CREATE GENERATOR GEN_GARCON;
CREATE GENERATOR GEN_GRUPOS;
CREATE GENERATOR GEN_IMPRESSORAS;
CREATE GENERATOR GEN_PRODUTOS;
CREATE GENERATOR GEN_USUARIOS;

/* ------------------------------------------------------------------------ */
/* Version of the structure                                                 */
/* ------------------------------------------------------------------------ */

/*
 * One row: the version of this schema, raised with every change of this file.
 * scripts/upgrade-db brings an older database to it, and the program refuses
 * to start on a database of an older version.
 */
CREATE TABLE versao_banco (
  VERSAO  INTEGER NOT NULL
);
COMMIT;
INSERT INTO versao_banco (VERSAO) VALUES (9);
